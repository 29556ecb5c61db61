#pragma once
// A worker thread of the main frame (the database-list and generator workers):
// started once, polled without waiting, and finished on the UI thread while
// the calls it sends to the UI thread keep running, so that waiting for it can
// never deadlock against a worker blocked in SendToUi. UI thread only, except
// that the body runs on the worker.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class CWorkerThread {
 public:
  CWorkerThread() = default;
  CWorkerThread(const CWorkerThread&) = delete;
  CWorkerThread& operator=(const CWorkerThread&) = delete;
  // Finishes a thread still held (see Finish).
  ~CWorkerThread();

  // Runs body on a new thread. False, with the system's reason in *error,
  // when the thread could not be created or one is already held.
  bool Start(std::function<void()> body, std::string* error = nullptr);

  // True from Start until Finish.
  bool IsHeld() const { return m_thread.joinable(); }
  // True once the body has returned (the thread is about to exit).
  bool HasEnded() const { return m_ended && m_ended->load(); }

  // Waits until the body has returned, running the calls that workers send
  // or post to the UI thread meanwhile, then joins and forgets the thread.
  // Nothing happens when no thread is held.
  void Finish();

 private:
  std::thread m_thread;
  std::shared_ptr<std::atomic<bool>> m_ended;
};
