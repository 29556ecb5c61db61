#pragma once
// CWndTabCtrl: the page-hosting tab control of the SQL workspace's property
// tab. It hosts pages as CHwndTabCtrl does, brings the current page to the
// top, and draws its labels more simply: a label that does not fit its tab
// is shortened with a trailing "…". A hover during a drag does not switch
// pages here. UI thread only.

#include "controls/HwndTabCtrl.h"

class CWndTabCtrl : public CHwndTabCtrl {
  Q_OBJECT

 public:
  explicit CWndTabCtrl(QWidget* parent = nullptr, unsigned style = 0);
  ~CWndTabCtrl() override;

  void OnMouseHover(const QPoint& point) override;

 protected:
  QString DrawLabel(QPainter& painter, int index, const QRect& itemRect, bool selected) override;
  bool RaisesPage() const override { return true; }
};
