#pragma once
// A worker thread of the program (the database-list, generator and SQL
// execution workers): started once, polled without waiting, and finished on
// the UI thread while the calls it sends to the UI thread keep running, so that
// waiting for it can never deadlock against a worker blocked in SendToUi.
//
// A worker that does not come back in time (a server that no longer answers)
// can be abandoned: the UI forgets it, its calls to the UI thread are dropped
// from then on (see UiThread.h), and it ends on its own whenever its call
// returns, freeing only what it owns. UI thread only, except that the body
// runs on the worker.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class CWorkerThread {
 public:
  using Clock = std::chrono::steady_clock;

  CWorkerThread() = default;
  CWorkerThread(const CWorkerThread&) = delete;
  CWorkerThread& operator=(const CWorkerThread&) = delete;
  // Finishes a thread still held (see Finish).
  ~CWorkerThread();

  // Runs body on a new thread. False, with the system's reason in *error,
  // when the thread could not be created or one is already held.
  bool Start(std::function<void()> body, std::string* error = nullptr);

  // True from Start until Finish or Abandon.
  bool IsHeld() const { return m_thread.joinable(); }
  // True once the body has returned (the thread is about to exit).
  bool HasEnded() const { return m_state && m_state->ended.load(); }
  // The same as a flag that outlives Finish and Abandon; null when no thread is held.
  std::shared_ptr<const std::atomic<bool>> EndedFlag() const {
    return m_state ? std::shared_ptr<const std::atomic<bool>>(m_state, &m_state->ended) : nullptr;
  }

  // Waits until the body has returned or the deadline has passed, running the
  // calls that workers send or post to the UI thread meanwhile. True when it
  // has returned (or no thread is held).
  bool WaitUntilEnded(Clock::time_point deadline);

  // Waits until the body has returned, running the calls that workers send
  // or post to the UI thread meanwhile, then joins and forgets the thread.
  // Nothing happens when no thread is held.
  void Finish();

  // Gives the thread up: it is forgotten at once, and reaches the UI thread
  // no more. A thread that has already ended is simply finished.
  void Abandon();

  // Waits (processing UI calls) until every abandoned thread of the process
  // has returned from its body and every RepeatInBackground has stopped;
  // false when some still run after timeout.
  static bool WaitForAbandoned(std::chrono::milliseconds timeout);

  // Calls action on a thread of its own every period until *done is set or
  // limit has passed, and returns at once: for a cancel that may itself wait
  // on a server that no longer answers. The flag returned is set once the
  // thread has stopped calling action.
  static std::shared_ptr<const std::atomic<bool>> RepeatInBackground(std::function<void()> action,
                                                                     std::shared_ptr<const std::atomic<bool>> done,
                                                                     std::chrono::milliseconds period,
                                                                     std::chrono::milliseconds limit);
  // Waits (processing UI calls) until the flag RepeatInBackground returned is
  // set or deadline has passed, then lets go of it; nothing for a null flag.
  static void WaitForRepeatStopped(std::shared_ptr<const std::atomic<bool>>& stopped, Clock::time_point deadline);

 private:
  struct State {
    std::atomic<bool> ended{false};
    // Read by the worker's UI calls (UiThread.h); set by Abandon.
    std::shared_ptr<std::atomic<bool>> abandoned = std::make_shared<std::atomic<bool>>(false);
  };

  std::thread m_thread;
  std::shared_ptr<State> m_state;
};
