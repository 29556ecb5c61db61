/*
 * Turns a drag that rests over a tab strip into a tab switch. An event filter on the registered
 * control's QTabBar accepts drag enter and move events, records the cursor in control coordinates,
 * and (re)starts a hover timer. When the timer fires, the control's OnMouseHover selects the tab
 * under the last point. Leaving the strip or dropping stops the timer, and drops themselves are
 * always refused.
 */
#include "controls/TabDropTarget.h"

#include <QDragMoveEvent>
#include <QTabBar>
#include <QTimerEvent>

CTabDropTarget::CTabDropTarget(QObject* parent) : QObject(parent) {}

CTabDropTarget::~CTabDropTarget() = default;

int CTabDropTarget::Register(CTabCtrlEx* tabCtrl) {
  if (tabCtrl == nullptr) return 0;
  m_tabCtrl = tabCtrl;
  // The strip must accept drops, or Qt sends it no drag events to filter.
  tabCtrl->TabBar()->setAcceptDrops(true);
  tabCtrl->TabBar()->installEventFilter(this);
  return 1;
}

int CTabDropTarget::StartDrop(CTabCtrlEx* tabCtrl) {
  if (tabCtrl == nullptr) return 0;
  m_tabCtrl = tabCtrl;
  // QBasicTimer::start restarts a running timer, so each drag move pushes the switch back; the tab
  // opens only once the cursor rests for the hover time.
  m_hoverTimer.start(m_hoverTime, this);
  return 1;
}

void CTabDropTarget::OnDragLeave() {}

bool CTabDropTarget::eventFilter(QObject* watched, QEvent* event) {
  if (m_tabCtrl == nullptr || watched != m_tabCtrl->TabBar()) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      // OnMouseHover takes control coordinates, so the strip position is mapped before it is
      // stored.
      m_dragPoint = m_tabCtrl->TabBar()->mapTo(m_tabCtrl.data(), drag->position().toPoint());
      const bool copy = (event->type() == QEvent::DragEnter ? OnDragEnter() : OnDragOver()) != 0;
      // The enter is accepted so that moves follow; only a move offers a copy.
      drag->setDropAction(copy ? Qt::CopyAction : Qt::IgnoreAction);
      drag->accept();
      StartDrop(m_tabCtrl);
      return true;
    }
    case QEvent::DragLeave:
      m_hoverTimer.stop();
      OnDragLeave();
      return true;
    case QEvent::Drop:
      m_hoverTimer.stop();
      // The drop is refused so that the source sees nothing was dropped.
      event->ignore();
      return true;
    default:
      return QObject::eventFilter(watched, event);
  }
}

void CTabDropTarget::timerEvent(QTimerEvent* event) {
  if (event->timerId() != m_hoverTimer.timerId()) {
    QObject::timerEvent(event);
    return;
  }
  // Stopping first gives a single notification for each rest; the next drag move starts a new one.
  m_hoverTimer.stop();
  if (m_tabCtrl != nullptr) m_tabCtrl->OnMouseHover(m_dragPoint);
}
