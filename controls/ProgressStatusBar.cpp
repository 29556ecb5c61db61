/*
 * Lays a single QProgressBar over one pane of a status bar and keeps it there. Panes are kept in
 * m_panes in the order they were added. PaneRect turns a pane index into a rectangle, and
 * FollowPane puts the bar on that rectangle. FollowPane runs from ShowProgressBar, from the bar's
 * own resize, and from the event filter installed on every pane. The range and position methods
 * forward to the bar but return the previous values and keep the position inside the range.
 */
#include "controls/ProgressStatusBar.h"

#include <algorithm>

#include <QEvent>
#include <QProgressBar>

CProgressStatusBar::CProgressStatusBar(QWidget* parent) : QStatusBar(parent), m_progress(new QProgressBar(this)) {
  m_progress->setObjectName("0");
  m_progress->setTextVisible(false);
  m_progress->setRange(0, 100);
  m_progress->setValue(0);
  // The bar stays hidden until ShowProgressBar names a pane.
  m_progress->hide();
}

int CProgressStatusBar::AddPane(QWidget* pane) {
  addPermanentWidget(pane);
  // The filter lets the progress bar follow this pane when the layout moves or resizes it.
  pane->installEventFilter(this);
  m_panes.push_back(pane);
  // The size after the push is the pane's 1-based index, so the first pane added is 1 and index 0
  // stays the message area.
  return static_cast<int>(m_panes.size());
}

QRect CProgressStatusBar::PaneRect(int pane) const {
  if (pane == 0) {
    // The message area ends where the first visible permanent pane begins.
    int right = width();
    for (QWidget* widget : m_panes) {
      if (widget->isVisible()) right = std::min(right, widget->geometry().left());
    }
    // Example: width 400 and the first visible pane starting at x = 300 give QRect(2, 2, 294,
    // height - 4); the max(0, …) stops a tiny bar from getting a negative size.
    return QRect(2, 2, std::max(0, right - 6), std::max(0, height() - 4));
  }
  // Negative indexes and indexes past the last pane give an empty rectangle.
  if (pane < 0 || pane > static_cast<int>(m_panes.size())) return {};
  return m_panes[static_cast<std::size_t>(pane - 1)]->geometry();
}

int CProgressStatusBar::ShowProgressBar(int pane) {
  const int previous = m_nProgressPane;
  // Only an index past the last pane is changed to -1; any negative index stays negative, and both
  // cases hide the bar.
  m_nProgressPane = pane > static_cast<int>(m_panes.size()) ? -1 : pane;
  if (m_nProgressPane < 0) {
    m_progress->hide();
  } else {
    FollowPane();
    // Raising keeps the bar drawn above the pane widget it covers.
    m_progress->raise();
    m_progress->show();
  }
  return previous;
}

void CProgressStatusBar::FollowPane() {
  if (m_nProgressPane >= 0) m_progress->setGeometry(PaneRect(m_nProgressPane));
}

void CProgressStatusBar::resizeEvent(QResizeEvent* event) {
  QStatusBar::resizeEvent(event);
  FollowPane();
}

bool CProgressStatusBar::eventFilter(QObject* watched, QEvent* event) {
  // Both events matter: a pane can be moved by the layout without being resized, and the other way
  // round.
  if (event->type() == QEvent::Resize || event->type() == QEvent::Move) FollowPane();
  return QStatusBar::eventFilter(watched, event);
}

void CProgressStatusBar::SetRange(short lower, short upper) { m_progress->setRange(lower, upper); }

void CProgressStatusBar::SetRange32(int lower, int upper) { m_progress->setRange(lower, upper); }

void CProgressStatusBar::GetRange(int& lower, int& upper) const {
  lower = m_progress->minimum();
  upper = m_progress->maximum();
}

// A value below the minimum reads as the minimum, so callers never see a position outside the
// range.
int CProgressStatusBar::GetPos() const { return std::max(m_progress->value(), m_progress->minimum()); }

int CProgressStatusBar::SetPos(int position) {
  const int previous = GetPos();
  // Example: range 0..100 and SetPos(150) stores 100 and returns the old position.
  m_progress->setValue(std::clamp(position, m_progress->minimum(), m_progress->maximum()));
  return previous;
}

int CProgressStatusBar::OffsetPos(int delta) { return SetPos(GetPos() + delta); }

int CProgressStatusBar::SetStep(int step) {
  const int previous = m_step;
  m_step = step;
  return previous;
}

int CProgressStatusBar::StepIt() {
  // Stepping past the end starts again from the beginning, as the control does.
  const int previous = GetPos();
  int next = previous + m_step;
  // Example: range 0..100, step 10, position 95 gives 105, which wraps to 0 + 5 = 5. A step so
  // large that the wrapped value still exceeds the maximum is clamped to the maximum. A negative
  // step that falls below the minimum is clamped to the minimum.
  if (next > m_progress->maximum()) next = m_progress->minimum() + (next - m_progress->maximum());
  m_progress->setValue(std::clamp(next, m_progress->minimum(), m_progress->maximum()));
  return previous;
}
