#pragma once
// The longest time the UI thread's event loop went without taking its next
// event, as a user feels it: a 1 ms precise timer on the UI thread ticks
// whenever the loop is free, so the longest gap between two ticks (or between
// the start and the first tick, or the last tick and Stop) is the longest
// freeze while the meter runs. Usage:
//   bench::EventLoopGap gap;  gap.Start();  ...user action, events processed...
//   gap.Stop();  gap.LongestMs();

#include <algorithm>
#include <chrono>
#include <functional>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace bench {

class EventLoopGap {
 public:
  using Clock = std::chrono::steady_clock;

  EventLoopGap() {
    m_ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_ticker, &QTimer::timeout, [this] { Tick(); });
  }

  void Start() {
    m_longestMs = 0;
    m_last = Clock::now();
    m_ticker.start(1);
  }

  void Stop() {
    Tick();
    m_ticker.stop();
  }

  double LongestMs() const { return m_longestMs; }

  // Runs the event loop until `done` holds (checked between events) or
  // `limit` passes; returns whether `done` held.
  template <typename Done>
  static bool ProcessUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(120)) {
    const Clock::time_point start = Clock::now();
    while (!done()) {
      if (Clock::now() - start > limit) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
  }

  // Runs the event loop for `span` (repaints and posted work included).
  static void ProcessFor(std::chrono::milliseconds span) {
    const Clock::time_point start = Clock::now();
    while (Clock::now() - start < span) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }

  // Until the widget's window is on the (offscreen) screen, so that painting
  // happens.
  static void WaitExposed(QWidget& widget) {
    ProcessUntil([&] { return widget.windowHandle() != nullptr && widget.windowHandle()->isExposed(); },
                 std::chrono::seconds(10));
  }

  // After an action: the loop runs until it has been idle (no gap over 2 ms)
  // for a while, so the work an action leaves to the loop is measured too.
  static void Settle() {
    EventLoopGap quiet;
    for (int i = 0; i < 600; ++i) {
      quiet.Start();
      ProcessFor(std::chrono::milliseconds(50));
      quiet.Stop();
      if (quiet.LongestMs() < 3) return;
    }
  }

  // The longest event-loop gap from action until the loop is idle again.
  static double ActionGap(const std::function<void()>& action) {
    EventLoopGap gap;
    gap.Start();
    action();
    Settle();
    gap.Stop();
    return gap.LongestMs();
  }

 private:
  void Tick() {
    const Clock::time_point now = Clock::now();
    m_longestMs = std::max(m_longestMs, std::chrono::duration<double, std::milli>(now - m_last).count());
    m_last = now;
  }

  QTimer m_ticker;
  Clock::time_point m_last{};
  double m_longestMs = 0;
};

}  // namespace bench
