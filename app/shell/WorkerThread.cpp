/*
 * Runs a worker body on its own thread and keeps count of threads that nobody will join. Start
 * refuses while IsHeld() reports a worker; otherwise it launches the body with a shared State
 * whose ended flag the thread sets last. WaitUntilEnded and Finish wait on that flag while UI
 * calls keep being served, and then Finish joins. Abandon detaches a worker that is still running
 * and counts it in g_abandonedRunning, which WaitForAbandoned waits to see at zero; the threads of
 * RepeatInBackground are counted there too.
 */
#include "app/shell/WorkerThread.h"

#include <algorithm>
#include <mutex>
#include <system_error>
#include <utility>

#include "platform/ui/UiThread.h"

namespace {

// Threads nobody joins (abandoned workers, background cancels) that still run.
std::mutex g_abandonedMutex;
// Guarded by g_abandonedMutex.
int g_abandonedRunning = 0;

}  // namespace

CWorkerThread::~CWorkerThread() { Finish(); }

bool CWorkerThread::Start(std::function<void()> body, std::string* error) {
  if (IsHeld()) {
    if (error != nullptr) *error = "a worker is already running";
    return false;
  }
  auto state = std::make_shared<State>();
  try {
    m_thread = std::thread([body = std::move(body), state]() mutable {
      // The abandoned flag is bound on the worker thread itself, before the body runs.
      vantrel::ui::BindAbandonFlag(state->abandoned);
      try {
        body();
      } catch (...) {
        // A worker never ends the program; its own code reports what it can.
      }
      // What the body owns (an abandoned worker's session too) is freed
      // here, on this thread.
      body = nullptr;
      // Abandon uses the same mutex, so each abandoned thread is decremented exactly once: either
      // the thread sees the flag set, or Abandon sees ended and never counts it.
      std::lock_guard<std::mutex> lock(g_abandonedMutex);
      state->ended.store(true);
      if (state->abandoned->load()) --g_abandonedRunning;
    });
  } catch (const std::system_error& e) {
    if (error != nullptr) *error = e.what();
    return false;
  }
  m_state = std::move(state);
  return true;
}

bool CWorkerThread::WaitUntilEnded(Clock::time_point deadline) {
  if (!IsHeld()) return true;
  const auto state = m_state;
  // A deadline that has already passed becomes a zero timeout.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return vantrel::ui::WaitProcessingUiCalls([&state] { return state->ended.load(); },
                                            std::max(left, std::chrono::milliseconds(0)));
}

void CWorkerThread::Finish() {
  if (!m_thread.joinable()) return;
  const auto state = m_state;
  // Joining only after ended is set, while UI calls keep being served, keeps a body that waits on
  // the UI thread from blocking the join.
  vantrel::ui::WaitProcessingUiCalls([&state] { return state->ended.load(); });
  m_thread.join();
  m_state.reset();
}

void CWorkerThread::Abandon() {
  if (!m_thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(g_abandonedMutex);
    if (!m_state->ended.load()) {
      m_state->abandoned->store(true);
      ++g_abandonedRunning;
    }
  }
  // A worker that ended in the meantime is joined instead of detached.
  if (m_state->ended.load()) {
    Finish();
    return;
  }
  m_thread.detach();
  m_state.reset();
}

bool CWorkerThread::WaitForAbandoned(std::chrono::milliseconds timeout) {
  return vantrel::ui::WaitProcessingUiCalls(
      [] {
        std::lock_guard<std::mutex> lock(g_abandonedMutex);
        return g_abandonedRunning == 0;
      },
      timeout);
}

std::shared_ptr<const std::atomic<bool>> CWorkerThread::RepeatInBackground(
    std::function<void()> action, std::shared_ptr<const std::atomic<bool>> done, std::chrono::milliseconds period,
    std::chrono::milliseconds limit) {
  auto stopped = std::make_shared<std::atomic<bool>>(false);
  // Without an action or a done flag, no thread starts and the returned flag already reads
  // stopped.
  if (!action || !done) {
    stopped->store(true);
    return stopped;
  }
  {
    std::lock_guard<std::mutex> lock(g_abandonedMutex);
    // Counted before the thread exists, so WaitForAbandoned cannot miss it.
    ++g_abandonedRunning;
  }
  try {
    std::thread([action = std::move(action), done = std::move(done), period, limit, stopped]() mutable {
      const Clock::time_point end = Clock::now() + limit;
      // Short naps, so that the thread stops soon after done is set.
      const auto nap = std::min(period, std::chrono::milliseconds(5));
      // next starts at now, so action runs at once and then every period while done is unset and
      // limit has not passed.
      Clock::time_point next = Clock::now();
      while (!done->load() && Clock::now() < end) {
        if (Clock::now() >= next) {
          action();
          next = Clock::now() + period;
        }
        std::this_thread::sleep_for(nap);
      }
      // stopped is set before the action is released and the count is dropped.
      stopped->store(true);
      action = nullptr;
      std::lock_guard<std::mutex> lock(g_abandonedMutex);
      --g_abandonedRunning;
    }).detach();
  } catch (const std::system_error&) {
    // No thread: the caller's wait still ends at its deadline.
    stopped->store(true);
    std::lock_guard<std::mutex> lock(g_abandonedMutex);
    --g_abandonedRunning;
  }
  return stopped;
}

void CWorkerThread::WaitForRepeatStopped(std::shared_ptr<const std::atomic<bool>>& stopped,
                                         Clock::time_point deadline) {
  if (!stopped) return;
  // A copy: the calls processed meanwhile may replace the caller's flag.
  const std::shared_ptr<const std::atomic<bool>> flag = stopped;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  vantrel::ui::WaitProcessingUiCalls([&flag] { return flag->load(); }, std::max(left, std::chrono::milliseconds(0)));
  stopped.reset();
}
