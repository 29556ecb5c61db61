#pragma once
// CTabView: a view that is one page-hosting tab control filling its client
// area. For other programs to build on: a derived view adds its pages with
// CreatePage and hears of the user's tab changes in OnSelChangeFunc.
// UI thread only.

#include <QWidget>

#include "controls/HwndTabCtrl.h"
#include "platform/docview/View.h"

class CTabView : public QWidget, public vantrel::docview::View {
  Q_OBJECT

 public:
  explicit CTabView(QWidget* parent = nullptr);
  ~CTabView() override;

  // Adds a tab before index (past the end appends) with the page, which
  // becomes a child of the tab control. Returns the new index, -1 for a null
  // page or on failure.
  int CreatePage(int index, const char* label, QWidget* page);
  CHwndTabCtrl& GetTabCtrl() { return *m_tabCtrl; }

 protected:
  // The user selected tab index; its page is already in front. Empty here.
  virtual void OnSelChangeFunc(int index);
  void resizeEvent(QResizeEvent* event) override;

 private:
  CHwndTabCtrl* m_tabCtrl;
};
