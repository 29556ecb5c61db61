#pragma once
// Calls from worker threads into the user-interface thread: the stand-ins for
// sending a window message (the caller waits) and posting one (it does not).
//
// The UI thread is the thread of the application object (QCoreApplication).
// A UI thread that must wait for a worker uses WaitProcessingUiCalls, never a
// plain join: the worker may be inside SendToUi at that moment, and only a
// UI thread that keeps running queued calls lets it finish.
//
// A worker the UI has given up on (abandoned, see BindAbandonFlag) reaches
// the UI no more: its Send and Post calls return false without running fn,
// also a call already queued, and a Send that is waiting gives up. So such
// a worker may outlive the windows it used to fill.
//
// The application object must outlive every worker that is not abandoned; once
// it is gone, Send and Post do nothing and return false.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace vantrel::ui {

// Passed as a timeout: wait without a limit.
inline constexpr std::chrono::milliseconds kWaitForever{-1};

// True when the caller runs on the UI thread (false without an application
// object). Any thread.
bool IsUiThread();

// Ties the calling worker thread to flag: once the UI thread sets it, the
// worker is abandoned. The UI thread sets it; any thread may read it.
void BindAbandonFlag(std::shared_ptr<const std::atomic<bool>> flag);
// True when the calling thread has been abandoned.
bool IsAbandoned();

// Runs fn on the UI thread and returns when it has run; on the UI thread itself
// fn runs at once. An exception thrown by fn reaches the caller. Returns false,
// without running fn, when there is no application object (or it went away
// before fn could run) or the calling worker is (or becomes) abandoned before
// fn starts. Any thread.
bool SendToUi(const std::function<void()>& fn);

// Queues fn to run on the UI thread later, also when called on the UI thread,
// and returns at once. An exception thrown by fn is dropped. Returns false when
// there is no application object or the caller is abandoned; a queued fn is
// dropped when its sender is abandoned before it runs. Any thread.
bool PostToUi(std::function<void()> fn);

// Waits until done() returns true or timeout has passed, running the calls that
// workers send or post to the UI thread meanwhile (user input, timers and
// painting are not processed). Returns the last result of done(). On another
// thread than the UI thread it only waits. done() is called on the caller's
// thread.
bool WaitProcessingUiCalls(const std::function<bool()>& done, std::chrono::milliseconds timeout = kWaitForever);

}  // namespace vantrel::ui
