#pragma once
// CHwndTabCtrl: a tab control that hosts pages. Each tab carries a page
// widget; selecting a tab hides the previous page and shows the new one in
// the page area with the focus. Resizing the control moves the current page
// with it. Used by dialogs with tabbed pages. UI thread only.

#include "controls/TabCtrlEx.h"

class CHwndTabCtrl : public CTabCtrlEx {
  Q_OBJECT

 public:
  explicit CHwndTabCtrl(QWidget* parent = nullptr, unsigned style = 0);
  ~CHwndTabCtrl() override;

  // Adds a tab before index (past the end appends) with the label and page.
  // A page that is not a child of this control becomes one, keeping its
  // flags, state and look. The page is not shown. Returns 0 for a null page
  // (nothing added), else the new tab's index, -1 on failure.
  int AddNewPage(int index, const char* label, QWidget* page);

  // Makes page the current page: the previous page is hidden (when the page
  // changed), the new one gets the focus and goes into the page area. An
  // index outside the tabs is ignored. Does not change the selected tab.
  void SetActivePage(int page) override;
  // The same without moving the focus, for a page the program fills while
  // the user works elsewhere.
  void ShowPage(int page) { SwitchPage(page, false); }
  // Puts the current page into the page area and shows it.
  void SetPagePosition();

  int CurrentPage() const { return m_nCurPage; }
  int PreviousPage() const { return m_nPrevPage; }

 protected:
  void OnSelChange(int index) override;
  void OnItemDeleted(int index) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // Whether SetPagePosition also brings the page to the top.
  virtual bool RaisesPage() const { return false; }

 private:
  void SwitchPage(int page, bool giveFocus);
  // Keeps the page indexes on their pages when a tab goes in before them.
  void OnItemInserted(int index);

  int m_nPrevPage = -1;
  int m_nCurPage = -1;
};
