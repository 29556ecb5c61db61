/*
 * Hosts one page widget per tab and keeps two indexes, for the current and the previous page, in
 * step as tabs are inserted and deleted. Switching hides the old page, then SetPagePosition places
 * and shows the new one. Resize, move and show events call SetPagePosition as well, and so does a
 * change of the selected tab.
 */
#include "controls/HwndTabCtrl.h"

#include <QRect>

CHwndTabCtrl::CHwndTabCtrl(QWidget* parent, unsigned style) : CTabCtrlEx(parent, style) {}

CHwndTabCtrl::~CHwndTabCtrl() = default;

int CHwndTabCtrl::AddNewPage(int index, const char* label, QWidget* page) {
  if (page == nullptr) return 0;
  if (page->parentWidget() != this) {
    // setParent keeps every flag but the window type, so a top-level page
    // becomes a child; its enabled state, palette and style sheet stay.
    page->setParent(this);
  }
  page->hide();
  const int inserted = InsertItem(index, label == nullptr ? "" : label, page);
  if (inserted >= 0) OnItemInserted(inserted);
  return inserted;
}

void CHwndTabCtrl::OnItemInserted(int index) {
  // Example: with the current page at 2, a tab inserted at 1 moves it to 3, while a tab inserted
  // at 3 leaves it at 2.
  if (m_nCurPage >= index) ++m_nCurPage;
  if (m_nPrevPage >= index) ++m_nPrevPage;
}

void CHwndTabCtrl::OnItemDeleted(int index) {
  const auto shift = [index](int& page) {
    if (page == index) {
      // The deleted page's index becomes -1, and the indexes of later pages move down by one.
      page = -1;
    } else if (page > index) {
      --page;
    }
  };
  shift(m_nCurPage);
  shift(m_nPrevPage);
}

void CHwndTabCtrl::SetActivePage(int page) { SwitchPage(page, true); }

void CHwndTabCtrl::SwitchPage(int page, bool giveFocus) {
  if (page < 0 || page >= GetItemCount()) return;
  m_nPrevPage = m_nCurPage;
  m_nCurPage = page;
  // Selecting the page already shown leaves previous equal to current, so the page is not hidden
  // only to be shown again.
  if (m_nPrevPage != m_nCurPage && m_nPrevPage >= 0) {
    if (QWidget* previous = GetItemPage(m_nPrevPage)) previous->hide();
  }
  QWidget* current = GetItemPage(m_nCurPage);
  if (current == nullptr) return;
  SetPagePosition();
  if (giveFocus) current->setFocus(Qt::OtherFocusReason);
}

void CHwndTabCtrl::SetPagePosition() {
  QWidget* page = GetItemPage(m_nCurPage);
  if (page == nullptr) return;
  QRect area;
  GetPageRect(area);
  // Painting is held off while the page moves and appears; afterwards the page area is repainted
  // once.
  setUpdatesEnabled(false);
  page->setGeometry(area);
  page->show();
  if (RaisesPage()) page->raise();
  setUpdatesEnabled(true);
  update(area);
  page->update();
}

void CHwndTabCtrl::OnSelChange(int index) {
  SetActivePage(index);
  CTabCtrlEx::OnSelChange(index);
}

void CHwndTabCtrl::resizeEvent(QResizeEvent* event) {
  CTabCtrlEx::resizeEvent(event);
  SetPagePosition();
}

void CHwndTabCtrl::moveEvent(QMoveEvent* event) {
  CTabCtrlEx::moveEvent(event);
  SetPagePosition();
}

void CHwndTabCtrl::showEvent(QShowEvent* event) {
  CTabCtrlEx::showEvent(event);
  SetPagePosition();
}
