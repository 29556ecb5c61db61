#pragma once
// CTabDropTarget: lets a drag that pauses over a tab open that tab's page, so
// that something can be dragged onto a page that is not in front. It takes
// no drop itself. UI thread only.

#include <QBasicTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include "controls/TabCtrlEx.h"

class CTabDropTarget : public QObject {
  Q_OBJECT

 public:
  // How long a drag rests before the tab under it opens, in milliseconds.
  // Qt cannot read the desktop's hover time, so the old fallback holds.
  static constexpr int kDefaultHoverTime = 100;

  explicit CTabDropTarget(QObject* parent = nullptr);
  ~CTabDropTarget() override;

  // Watches drags over the control's tab strip. Non-zero on success (zero
  // for a null control).
  int Register(CTabCtrlEx* tabCtrl);
  // Asks for one hover notification after the hover time at the cursor's
  // place over the control. Non-zero when the request was accepted.
  int StartDrop(CTabCtrlEx* tabCtrl);

  // The answers to a drag: entering offers no drop (0), moving over offers a
  // copy (1), leaving does nothing.
  int OnDragEnter() const { return 0; }
  int OnDragOver() const { return 1; }
  void OnDragLeave();

  int HoverTime() const { return m_hoverTime; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  QPointer<CTabCtrlEx> m_tabCtrl;
  QBasicTimer m_hoverTimer;
  QPoint m_dragPoint;  // last drag position, control coordinates
  int m_hoverTime = kDefaultHoverTime;
};
