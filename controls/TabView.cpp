/*
 * Hosts a CHwndTabCtrl that always covers the view's client area. The view turns the control's
 * TabSelChange signal into a page switch and then calls OnSelChangeFunc. It also keeps the control
 * and its pages sized on every resize.
 */
#include "controls/TabView.h"

CTabView::CTabView(QWidget* parent) : QWidget(parent), m_tabCtrl(new CHwndTabCtrl(this)) {
  m_tabCtrl->setGeometry(rect());
  connect(m_tabCtrl, &CTabCtrlEx::TabSelChange, this, [this](int index) {
    // The page is activated before the hook runs, so a derived view finds its page already in
    // front.
    m_tabCtrl->SetActivePage(m_tabCtrl->GetCurSel());
    OnSelChangeFunc(index);
  });
}

CTabView::~CTabView() = default;

int CTabView::CreatePage(int index, const char* label, QWidget* page) {
  if (page == nullptr) return -1;
  return m_tabCtrl->AddNewPage(index, label, page);
}

void CTabView::OnSelChangeFunc(int /*index*/) {}

void CTabView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_tabCtrl->setGeometry(rect());
  m_tabCtrl->SetPagePosition();
}
