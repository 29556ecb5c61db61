#include "app/shell/WorkerThread.h"

#include <system_error>
#include <utility>

#include "platform/ui/UiThread.h"

CWorkerThread::~CWorkerThread() { Finish(); }

bool CWorkerThread::Start(std::function<void()> body, std::string* error) {
  if (IsHeld()) {
    if (error != nullptr) *error = "a worker is already running";
    return false;
  }
  auto ended = std::make_shared<std::atomic<bool>>(false);
  try {
    m_thread = std::thread([body = std::move(body), ended] {
      try {
        body();
      } catch (...) {
        // A worker never ends the program; its own code reports what it can.
      }
      ended->store(true);
    });
  } catch (const std::system_error& e) {
    if (error != nullptr) *error = e.what();
    return false;
  }
  m_ended = std::move(ended);
  return true;
}

void CWorkerThread::Finish() {
  if (!m_thread.joinable()) return;
  const auto ended = m_ended;
  vantrel::ui::WaitProcessingUiCalls([&ended] { return ended->load(); });
  m_thread.join();
  m_ended.reset();
}
