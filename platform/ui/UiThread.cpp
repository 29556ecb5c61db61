#include "platform/ui/UiThread.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>
#include <thread>

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QtGlobal>

// Qt hands a queued call to the UI thread through its own locks, which a
// thread-sanitizer build cannot see; the hand-off is declared to it here, so
// that it reports races in the code on either side and not in Qt's queue.
#if defined(__SANITIZE_THREAD__)
#define VANTREL_TSAN_HANDOFF 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VANTREL_TSAN_HANDOFF 1
#endif
#endif

#ifdef VANTREL_TSAN_HANDOFF
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace vantrel::ui {

namespace {

// What the sender wrote before handing over a call...
void HandOver(void* call) {
#ifdef VANTREL_TSAN_HANDOFF
  __tsan_release(call);
#else
  (void)call;
#endif
}

// ...is seen by the UI thread that takes it over.
void TakeOver(void* call) {
#ifdef VANTREL_TSAN_HANDOFF
  __tsan_acquire(call);
#else
  (void)call;
#endif
}

using AbandonFlag = std::shared_ptr<const std::atomic<bool>>;

thread_local AbandonFlag t_abandonFlag;

bool IsSet(const AbandonFlag& flag) { return flag && flag->load(); }

// One sent call, shared by the sender and the queued call.
struct SentCall {
  enum class Phase { Queued, Running, Finished, Dropped };
  std::mutex mutex;
  std::condition_variable changed;
  Phase phase = Phase::Queued;
  std::exception_ptr failure;

  void Drop() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (phase != Phase::Queued) return;
      phase = Phase::Dropped;
    }
    changed.notify_all();
  }
};

// How often a waiting sender looks at its abandon flag.
constexpr std::chrono::milliseconds kAbandonPoll{10};

const QEvent::Type kCallEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// One call for the UI thread, built completely before it is handed over, so
// that the hand-off covers everything the UI thread reads of it.
class CallEvent : public QEvent {
 public:
  CallEvent(std::function<void()> run, std::function<void()> dropped)
      : QEvent(kCallEvent), m_run(std::move(run)), m_dropped(std::move(dropped)) {}
  // Qt deletes a call that it never delivers (its receiver went away with
  // the application object): a sender waiting for it must hear of that.
  ~CallEvent() override {
    if (!m_ran && m_dropped) m_dropped();
  }
  void Run() {
    m_ran = true;
    m_run();
  }

 private:
  std::function<void()> m_run;
  std::function<void()> m_dropped;
  bool m_ran = false;
};

// Receives the calls on the UI thread. One per application object: made on
// first use and deleted when the application object goes, together with the
// calls still queued for it.
class CallReceiver : public QObject {
 public:
  bool event(QEvent* e) override {
    TakeOver(e);
    if (e->type() != kCallEvent) return QObject::event(e);
    static_cast<CallEvent*>(e)->Run();
    return true;
  }
};

std::mutex g_receiverMutex;
CallReceiver* g_receiver = nullptr;

void DeleteReceiver() {
  CallReceiver* receiver = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_receiverMutex);
    std::swap(receiver, g_receiver);
  }
  delete receiver;
}

// Queues the call for the UI thread of app.
void Queue(QCoreApplication* app, std::unique_ptr<CallEvent> call) {
  std::lock_guard<std::mutex> lock(g_receiverMutex);
  if (g_receiver == nullptr) {
    g_receiver = new CallReceiver;
    g_receiver->moveToThread(app->thread());
    qAddPostRoutine(DeleteReceiver);
  }
  HandOver(call.get());
  QCoreApplication::postEvent(g_receiver, call.release());
}

QObject* Receiver() {
  std::lock_guard<std::mutex> lock(g_receiverMutex);
  return g_receiver;
}

}  // namespace

bool IsUiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

void BindAbandonFlag(std::shared_ptr<const std::atomic<bool>> flag) { t_abandonFlag = std::move(flag); }

bool IsAbandoned() { return IsSet(t_abandonFlag); }

bool SendToUi(const std::function<void()>& fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || !fn || IsAbandoned()) {
    return false;
  }
  if (QThread::currentThread() == app->thread()) {
    // Waiting for our own thread's queue would never end.
    fn();
    return true;
  }
  auto call = std::make_shared<SentCall>();
  const AbandonFlag flag = t_abandonFlag;
  const std::function<void()>* body = &fn;
  auto event = std::make_unique<CallEvent>(
      [call, flag, body] {
        {
          std::lock_guard<std::mutex> lock(call->mutex);
          // An abandoned sender's fn may refer to windows that are gone.
          if (call->phase != SentCall::Phase::Queued || IsSet(flag)) {
            call->phase = SentCall::Phase::Dropped;
            call->changed.notify_all();
            return;
          }
          call->phase = SentCall::Phase::Running;
        }
        // An exception must not unwind through Qt's event dispatch; it is
        // carried over to the sender instead.
        try {
          (*body)();
        } catch (...) {
          call->failure = std::current_exception();
        }
        {
          std::lock_guard<std::mutex> lock(call->mutex);
          call->phase = SentCall::Phase::Finished;
        }
        call->changed.notify_all();
      },
      [call] { call->Drop(); });
  Queue(app, std::move(event));

  std::unique_lock<std::mutex> lock(call->mutex);
  for (;;) {
    switch (call->phase) {
      case SentCall::Phase::Finished:
        if (call->failure) {
          // Taken out, so that the exception is freed on this thread, which
          // is the one that reads it.
          std::exception_ptr failure = std::move(call->failure);
          lock.unlock();
          std::rethrow_exception(failure);
        }
        return true;
      case SentCall::Phase::Dropped:
        return false;
      case SentCall::Phase::Queued:
        // Given up before the UI thread took the call: it will never run fn.
        if (IsSet(flag)) {
          call->phase = SentCall::Phase::Dropped;
          return false;
        }
        break;
      case SentCall::Phase::Running:
        // fn runs on the UI thread right now; it refers to our frame.
        break;
    }
    call->changed.wait_for(lock, kAbandonPoll);
  }
}

bool PostToUi(std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || !fn || IsAbandoned()) {
    return false;
  }
  const AbandonFlag flag = t_abandonFlag;
  Queue(app, std::make_unique<CallEvent>(
                        [fn = std::move(fn), flag] {
                          if (IsSet(flag)) return;
                          try {
                            fn();
                          } catch (const std::exception& e) {
                            qWarning("PostToUi: a queued call failed: %s", e.what());
                          } catch (...) {
                            qWarning("PostToUi: a queued call failed");
                          }
                        },
                        nullptr));
  return true;
}

bool WaitProcessingUiCalls(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + (timeout.count() < 0 ? std::chrono::milliseconds(0) : timeout);
  for (;;) {
    if (done()) {
      return true;
    }
    if (IsUiThread()) {
      // Delivering only the sent and posted calls keeps user input and
      // timers from re-entering the code that is waiting.
      if (QObject* receiver = Receiver()) QCoreApplication::sendPostedEvents(receiver, kCallEvent);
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
