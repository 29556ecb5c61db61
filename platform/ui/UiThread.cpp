#include "platform/ui/UiThread.h"

#include <exception>
#include <thread>

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QThread>
#include <QtGlobal>

namespace vantrel::ui {

bool IsUiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

bool SendToUi(const std::function<void()>& fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || !fn) {
    return false;
  }
  if (QThread::currentThread() == app->thread()) {
    // Waiting for our own thread's queue would never end.
    fn();
    return true;
  }
  bool ran = false;
  std::exception_ptr failure;
  // If the application object is destroyed with the call still queued, Qt
  // deletes the queued call and wakes us; ran then stays false.
  const bool queued = QMetaObject::invokeMethod(
      app,
      [&fn, &ran, &failure] {
        // An exception must not unwind through Qt's event dispatch; it is
        // carried over to the sender instead.
        try {
          fn();
        } catch (...) {
          failure = std::current_exception();
        }
        ran = true;
      },
      Qt::BlockingQueuedConnection);
  if (failure) {
    std::rethrow_exception(failure);
  }
  return queued && ran;
}

bool PostToUi(std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || !fn) {
    return false;
  }
  return QMetaObject::invokeMethod(
      app,
      [fn = std::move(fn)] {
        try {
          fn();
        } catch (const std::exception& e) {
          qWarning("PostToUi: a queued call failed: %s", e.what());
        } catch (...) {
          qWarning("PostToUi: a queued call failed");
        }
      },
      Qt::QueuedConnection);
}

bool WaitProcessingUiCalls(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + (timeout.count() < 0 ? std::chrono::milliseconds(0) : timeout);
  for (;;) {
    if (done()) {
      return true;
    }
    if (IsUiThread()) {
      // Sent and posted calls are meta-call events on the application object;
      // delivering only those keeps user input and timers from re-entering
      // the code that is waiting.
      QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
      if (done()) {
        return true;
      }
    }
    if (timeout.count() >= 0 && Clock::now() >= deadline) {
      return false;
    }
    // done() is usually a thread's end, which raises no event; poll it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace vantrel::ui
