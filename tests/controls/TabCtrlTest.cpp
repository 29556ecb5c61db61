/*
 * Checks the tab controls. CTabCtrlEx draws a tab strip with shortened labels, tool tips and
 * scroll arrows. CHwndTabCtrl and CWndTabCtrl are built on it; they keep one widget per tab and
 * show the active one in the page rectangle. CTabDropTarget switches tabs while a drag rests on
 * one, and CTabView holds a tab control that fills the view and passes selection changes to
 * OnSelChangeFunc. SetActivePage changes only the shown page. User clicks and keys change both the
 * selection and the page and emit TabSelChange, while SetCurSel from the program changes neither
 * the page nor emits anything.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include "controls/HwndTabCtrl.h"
#include "controls/TabCtrlEx.h"
#include "controls/TabDropTarget.h"
#include "controls/TabView.h"
#include "controls/WndTabCtrl.h"
#include "tests/support/QtTestApp.h"

namespace {

class TabCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override { vantrel::test::QtTestApp::Create(); }

  // A shown control of 400 x 300 with three pages "One", "Two", "Three".
  template <typename Ctrl>
  std::unique_ptr<Ctrl> MakeHost(std::vector<QWidget*>& pages, unsigned style = 0) {
    // The control has no parent, so show() makes it a window of its own. Added pages become its
    // children, so the vector only borrows them.
    auto ctrl = std::make_unique<Ctrl>(nullptr, style);
    ctrl->resize(400, 300);
    for (const char* label : {"One", "Two", "Three"}) {
      pages.push_back(new QWidget);
      // Appending with -1 gives the pages indexes 0, 1 and 2.
      EXPECT_EQ(ctrl->AddNewPage(-1, label, pages.back()), static_cast<int>(pages.size()) - 1);
    }
    ctrl->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(ctrl.get()));
    return ctrl;
  }

  // The centre of a tab in the strip's own coordinates, for events sent to TabBar().
  static QPoint StripCentre(const CTabCtrlEx& ctrl, int index) { return ctrl.TabBar()->tabRect(index).center(); }
};

TEST_F(TabCtrlTest, ElideFrontDropsLeadingCharacters) {
  const QFont font;
  const QFontMetrics metrics(font);
  const QString label = QString::fromUtf8("売上明細テーブル_2024年度");
  const int full = metrics.horizontalAdvance(label);
  // Widths at or above the full advance keep the label whole; half the width and the width of "…W"
  // both cut it.
  struct Case {
    int width;
    bool whole;
  } cases[] = {{full, true}, {full + 50, true}, {full / 2, false}, {metrics.horizontalAdvance("…W"), false}};
  for (const Case& c : cases) {
    const QString shown = CTabCtrlEx::ElideFront(label, metrics, c.width);
    if (c.whole) {
      EXPECT_EQ(shown, label) << c.width;
      continue;
    }
    ASSERT_TRUE(shown.startsWith(QString::fromUtf8("…"))) << shown.toStdString();
    // What follows the leading ellipsis is a tail of the label.
    EXPECT_TRUE(label.endsWith(shown.mid(1))) << shown.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(shown), c.width);
    // One character more would not fit.
    const QString longer = QString::fromUtf8("…") + label.right(shown.size());
    EXPECT_GT(metrics.horizontalAdvance(longer), c.width);
  }
  // When no character fits, the result is the ellipsis alone.
  EXPECT_EQ(CTabCtrlEx::ElideFront(label, metrics, 1), QString::fromUtf8("…"));
  // A character outside the basic plane is never split.
  const QString emoji = QString::fromUtf8("ab😀cd");
  for (int width = 1; width < metrics.horizontalAdvance(emoji); ++width) {
    const QString shown = CTabCtrlEx::ElideFront(emoji, metrics, width);
    // A low surrogate right after the ellipsis would mean its high half was dropped.
    EXPECT_FALSE(shown.size() > 1 && shown.at(1).isLowSurrogate()) << width;
  }
}

TEST_F(TabCtrlTest, FixedWidthTabsShortenLongLabelsFromTheFront) {
  CTabCtrlEx ctrl(nullptr, CTabCtrlEx::TCS_FIXEDWIDTH);
  ctrl.SetItemWidth(80);
  ctrl.resize(400, 200);
  ctrl.InsertItem(-1, "ab", nullptr);
  ctrl.InsertItem(-1, "とても長いテーブル名のタブ_末尾", nullptr);
  ctrl.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&ctrl));
  // grab() renders the strip so the labels are painted before they are read.
  ctrl.TabBar()->grab();
  // With TCS_FIXEDWIDTH, tab 0 is exactly the 80 pixels given to SetItemWidth, even with a short
  // label.
  EXPECT_EQ(ctrl.TabBar()->tabRect(0).width(), 80);
  EXPECT_EQ(ctrl.PaintedLabel(0), QStringLiteral("ab"));
  const QString shown = ctrl.PaintedLabel(1);
  EXPECT_TRUE(shown.startsWith(QString::fromUtf8("…"))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QString::fromUtf8("末尾"))) << shown.toStdString();

  // The workspace's control keeps the start of a long label instead.
  CWndTabCtrl wnd(nullptr, CTabCtrlEx::TCS_FIXEDWIDTH);
  wnd.SetItemWidth(80);
  wnd.resize(400, 200);
  wnd.AddNewPage(-1, "ab", new QWidget);
  wnd.AddNewPage(-1, "とても長いテーブル名のタブ_末尾", new QWidget);
  wnd.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&wnd));
  wnd.TabBar()->grab();
  EXPECT_EQ(wnd.PaintedLabel(0), QStringLiteral("ab"));
  const QString kept = wnd.PaintedLabel(1);
  EXPECT_TRUE(kept.startsWith(QString::fromUtf8("とても"))) << kept.toStdString();
  EXPECT_TRUE(kept.endsWith(QString::fromUtf8("…"))) << kept.toStdString();
}

TEST_F(TabCtrlTest, LabelRectanglesFollowTheStyle) {
  // The label rectangle is the item rectangle inset by 3 at each side and 2 at the top; bottom
  // tabs and buttons also lose 2 at the bottom.
  struct Case {
    unsigned style;
    int bottomTrim;
  } cases[] = {{0, 0}, {CTabCtrlEx::TCS_BOTTOM, 2}, {CTabCtrlEx::TCS_BUTTONS, 2}};
  for (const Case& c : cases) {
    CTabCtrlEx ctrl(nullptr, c.style);
    ctrl.resize(300, 200);
    ctrl.InsertItem(-1, "One", nullptr);
    ctrl.InsertItem(-1, "Two", nullptr);
    ctrl.show();
    QRect label;
    ASSERT_TRUE(ctrl.GetTabRect(1, label));
    const QRect item = ctrl.GetItemRect(1);
    EXPECT_EQ(label.left(), item.left() + 3) << c.style;
    EXPECT_EQ(label.top(), item.top() + 2) << c.style;
    EXPECT_EQ(label.right(), item.right() - 3) << c.style;
    EXPECT_EQ(label.bottom(), item.bottom() - c.bottomTrim) << c.style;
    // Only two tabs exist, so index 2 has no rectangle.
    EXPECT_FALSE(ctrl.GetTabRect(2, label));
    QRect page;
    ctrl.GetPageRect(page);
    if ((c.style & CTabCtrlEx::TCS_BUTTONS) != 0) {
      // With buttons, the page area is the whole control below one strip row.
      EXPECT_EQ(page, ctrl.rect().adjusted(0, ctrl.TabBar()->tabRect(0).height(), 0, 0));
    } else if ((c.style & CTabCtrlEx::TCS_BOTTOM) != 0) {
      EXPECT_LT(page.bottom(), ctrl.TabBar()->geometry().top()) << "pages sit above bottom tabs";
    } else {
      EXPECT_GT(page.top(), ctrl.TabBar()->geometry().bottom());
    }
  }
}

TEST_F(TabCtrlTest, SetActivePageShowsOnePageAndIgnoresBadIndexes) {
  std::vector<QWidget*> pages;
  auto ctrl = MakeHost<CHwndTabCtrl>(pages);
  for (QWidget* page : pages) EXPECT_FALSE(page->isVisible()) << "AddNewPage does not show pages";
  // No page is current until SetActivePage is called.
  EXPECT_EQ(ctrl->CurrentPage(), -1);

  ctrl->SetActivePage(0);
  ctrl->SetActivePage(1);
  EXPECT_FALSE(pages[0]->isVisible());
  EXPECT_TRUE(pages[1]->isVisible());
  QRect area;
  ctrl->GetPageRect(area);
  EXPECT_EQ(pages[1]->geometry(), area);
  EXPECT_EQ(ctrl->GetCurSel(), 0) << "the selection is the caller's";

  ctrl->SetActivePage(1);
  EXPECT_TRUE(pages[1]->isVisible());
  // Activating page 1 while it is already current makes page 1 the previous page as well.
  EXPECT_EQ(ctrl->PreviousPage(), 1);

  // Indexes that are negative or past the last tab leave the current page and its visibility
  // unchanged.
  for (int bad : {3, -1, 100}) {
    ctrl->SetActivePage(bad);
    EXPECT_EQ(ctrl->CurrentPage(), 1) << bad;
    EXPECT_TRUE(pages[1]->isVisible()) << bad;
  }

  // A page deleted by its owner leaves a tab that shows nothing.
  delete pages[2];
  // The tab stays after its widget is deleted. GetItemPage then gives null, and both activating
  // the tab and laying out the pages are expected to return normally.
  ctrl->SetActivePage(2);
  EXPECT_EQ(ctrl->GetItemPage(2), nullptr);
  ctrl->SetPagePosition();
}

TEST_F(TabCtrlTest, AddNewPageAdoptsPagesAndRefusesNull) {
  CHwndTabCtrl ctrl;
  // A null page is refused and no tab is added.
  EXPECT_EQ(ctrl.AddNewPage(0, "none", nullptr), 0);
  EXPECT_EQ(ctrl.GetItemCount(), 0);

  QWidget otherWindow;
  auto* page = new QWidget(&otherWindow);
  page->setEnabled(false);
  page->setStyleSheet("background: red");
  page->setObjectName("moved");
  // A page that has a parent elsewhere is moved into the control but keeps its enabled state and
  // style sheet.
  EXPECT_EQ(ctrl.AddNewPage(0, "Moved", page), 0);
  EXPECT_EQ(page->parentWidget(), &ctrl);
  EXPECT_FALSE(page->isWindow());
  EXPECT_FALSE(page->isEnabled());
  EXPECT_EQ(page->styleSheet(), QStringLiteral("background: red"));

  auto* topLevel = new QWidget;
  // A top-level widget stops being a window. Inserting at 0 puts "Front" before "Moved", which
  // moves to index 1.
  EXPECT_EQ(ctrl.AddNewPage(0, "Front", topLevel), 0);
  EXPECT_FALSE(topLevel->isWindow());
  EXPECT_EQ(ctrl.GetItemText(0), "Front");
  EXPECT_EQ(ctrl.GetItemText(1), "Moved");
}

TEST_F(TabCtrlTest, PagesFollowTheControlsSizeAndTabDeletions) {
  std::vector<QWidget*> pages;
  auto ctrl = MakeHost<CWndTabCtrl>(pages);
  // Selection and active page are separate, so each is set to 2.
  ctrl->SetCurSel(2);
  ctrl->SetActivePage(2);
  ctrl->resize(600, 450);
  QRect area;
  ctrl->GetPageRect(area);
  EXPECT_EQ(pages[2]->geometry(), area);
  EXPECT_GT(area.width(), 500);

  // Removing a tab before the current page keeps the same page current.
  ctrl->DeleteItem(0);
  EXPECT_EQ(ctrl->CurrentPage(), 1);
  EXPECT_EQ(ctrl->GetItemPage(ctrl->CurrentPage()), pages[2]);
  // Deleting the current tab leaves no page current.
  ctrl->DeleteItem(1);
  EXPECT_EQ(ctrl->CurrentPage(), -1);
}

TEST_F(TabCtrlTest, MouseAndKeySelectionSwitchPagesAndTellTheParent) {
  std::vector<QWidget*> pages;
  auto ctrl = MakeHost<CHwndTabCtrl>(pages);
  ctrl->SetActivePage(0);
  QSignalSpy changes(ctrl.get(), &CTabCtrlEx::TabSelChange);

  // One click on tab 2 emits one TabSelChange carrying 2 and swaps the visible page.
  QTest::mouseClick(ctrl->TabBar(), Qt::LeftButton, {}, StripCentre(*ctrl, 2));
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes.takeFirst().at(0).toInt(), 2);
  EXPECT_TRUE(pages[2]->isVisible());
  EXPECT_FALSE(pages[0]->isVisible());

  ctrl->TabBar()->setFocus();
  // With focus on the strip, the Left key moves from tab 2 to tab 1, with the same signal and page
  // switch.
  QTest::keyClick(ctrl->TabBar(), Qt::Key_Left);
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes.takeFirst().at(0).toInt(), 1);
  EXPECT_TRUE(pages[1]->isVisible());
  EXPECT_FALSE(pages[2]->isVisible());

  // A selection made by the program is not the user's: nothing is told.
  EXPECT_EQ(ctrl->SetCurSel(0), 1);
  // SetCurSel returned the earlier selection, 1, sent no signal and left the shown page alone.
  EXPECT_EQ(changes.count(), 0);
  EXPECT_TRUE(pages[1]->isVisible());
}

TEST_F(TabCtrlTest, ToolTipsNameTheTabUnderTheMouse) {
  CTabCtrlEx ctrl;
  // The control is wide enough that a point near the strip's right end lies past the last tab, as
  // the -1 case asserts.
  ctrl.resize(1400, 200);
  const std::string longLabel(100, 'x');
  for (const std::string& label : {std::string("左のタブ"), std::string("Right"), longLabel}) {
    ctrl.InsertItem(-1, label, nullptr);
  }
  ctrl.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&ctrl));
  QTabBar* strip = ctrl.TabBar();

  // Moving the mouse over a tab updates ToolTipText before any tool-tip event.
  QTest::mouseMove(strip, StripCentre(ctrl, 1));
  EXPECT_EQ(ctrl.ToolTipText(), "Right");
  QTest::mouseMove(strip, StripCentre(ctrl, 0));
  EXPECT_EQ(ctrl.ToolTipText(), "左のタブ");

  // The third tip is cut to kToolTipMaxChars characters of the 100-character label, while
  // ToolTipText keeps the full label. Past the last tab no tip is shown and the help event is not
  // accepted.
  struct Case {
    int tab;  // -1: past the last tab
    std::string shown;
  } cases[] = {{0, "左のタブ"}, {1, "Right"}, {2, std::string(CTabCtrlEx::kToolTipMaxChars, 'x')}, {-1, ""}};
  for (const Case& c : cases) {
    // Hiding the previous tip makes QToolTip::text reflect only this event.
    QToolTip::hideText();
    const QPoint local = c.tab >= 0 ? StripCentre(ctrl, c.tab) : QPoint(strip->width() - 2, strip->height() / 2);
    ASSERT_EQ(strip->tabAt(local), c.tab);
    QHelpEvent help(QEvent::ToolTip, local, strip->mapToGlobal(local));
    QApplication::sendEvent(strip, &help);
    if (c.tab >= 0) {
      EXPECT_EQ(QToolTip::text().toStdString(), c.shown) << c.tab;
      EXPECT_EQ(ctrl.ToolTipText(), ctrl.GetItemText(c.tab));
    } else {
      EXPECT_FALSE(help.isAccepted());
      EXPECT_EQ(ctrl.ToolTipText(), "");
    }
    // OnToolHitTest agrees with tabAt, including -1 past the tabs.
    EXPECT_EQ(ctrl.OnToolHitTest(local), c.tab);
  }
  // A tab's own tip wins over its label; an empty one gives the label back.
  ctrl.SetItemTip(1, "/home/user/sql/Right.sql");
  // The same help event is sent twice: once with the tip set and once after it is emptied.
  QHelpEvent help(QEvent::ToolTip, StripCentre(ctrl, 1), strip->mapToGlobal(StripCentre(ctrl, 1)));
  QApplication::sendEvent(strip, &help);
  EXPECT_EQ(ctrl.ToolTipText(), "/home/user/sql/Right.sql");
  ctrl.SetItemTip(1, "");
  QApplication::sendEvent(strip, &help);
  EXPECT_EQ(ctrl.ToolTipText(), "Right");
  QToolTip::hideText();
}

TEST_F(TabCtrlTest, OverflowArrowsScrollTheTabs) {
  CTabCtrlEx ctrl;
  ctrl.resize(160, 120);
  // Twelve tabs in 160 pixels overflow the strip, so the tab bar shows its scroll buttons.
  for (int i = 0; i < 12; ++i) ctrl.InsertItem(-1, "Tab number " + std::to_string(i), nullptr);
  ctrl.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&ctrl));
  QToolButton* right = nullptr;
  // The strip's scroll buttons are QToolButton children; the visible one pointing right scrolls
  // forward.
  for (QToolButton* button : ctrl.TabBar()->findChildren<QToolButton*>()) {
    if (button->isVisible() && button->arrowType() == Qt::RightArrow) right = button;
  }
  ASSERT_NE(right, nullptr) << "the strip shows its arrows when the tabs overflow";
  const int before = ctrl.TabBar()->tabRect(0).left();
  QTest::mouseClick(right, Qt::LeftButton);
  QTest::qWait(300);  // the strip animates its scroll
  // Tab 0 has moved left, which shows the strip scrolled.
  EXPECT_LT(ctrl.TabBar()->tabRect(0).left(), before);
  EXPECT_GE(right->x(), ctrl.width() / 2) << "the arrows stay at the strip's right end";
}

TEST_F(TabCtrlTest, HoverDuringDragOpensTheTabsPage) {
  std::vector<QWidget*> pages;
  auto ctrl = MakeHost<CHwndTabCtrl>(pages);
  ctrl->SetActivePage(0);
  CTabDropTarget target;
  // Register returns 1 for a control and 0 for null.
  ASSERT_EQ(target.Register(ctrl.get()), 1);
  EXPECT_EQ(target.Register(nullptr), 0);
  QSignalSpy changes(ctrl.get(), &CTabCtrlEx::TabSelChange);

  QMimeData data;
  data.setText("dragged");
  const QPoint over = StripCentre(*ctrl, 2);
  QDragEnterEvent enter(over, Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(ctrl->TabBar(), &enter);
  // Entering over the strip offers no drop action, and the move event is answered with CopyAction.
  // Resting over tab 2 then selects it within two seconds and emits one TabSelChange.
  EXPECT_EQ(enter.dropAction(), Qt::IgnoreAction);
  QDragMoveEvent move(over, Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(ctrl->TabBar(), &move);
  EXPECT_EQ(move.dropAction(), Qt::CopyAction);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ctrl->GetCurSel() == 2; }, 2000));
  EXPECT_TRUE(pages[2]->isVisible());
  EXPECT_EQ(changes.count(), 1);

  // The workspace's kind of control keeps its page while a drag rests.
  std::vector<QWidget*> wndPages;
  auto wnd = MakeHost<CWndTabCtrl>(wndPages);
  wnd->SetActivePage(0);
  // OnMouseHover takes a point in the control's coordinates, hence the mapping from the strip; the
  // CWndTabCtrl stays on tab 0.
  wnd->OnMouseHover(wnd->TabBar()->mapTo(wnd.get(), StripCentre(*wnd, 1)));
  EXPECT_EQ(wnd->GetCurSel(), 0);
}

class RecordingTabView : public CTabView {
 public:
  std::vector<int> changes;

 protected:
  // Records each index the view reports.
  void OnSelChangeFunc(int index) override { changes.push_back(index); }
};

TEST_F(TabCtrlTest, TabViewHostsPagesAndReportsChanges) {
  RecordingTabView view;
  view.resize(400, 300);
  // CreatePage refuses a null page with -1; appending returns 0, then 1.
  EXPECT_EQ(view.CreatePage(0, "none", nullptr), -1);
  auto* first = new QWidget;
  auto* second = new QWidget;
  EXPECT_EQ(view.CreatePage(-1, "First", first), 0);
  EXPECT_EQ(view.CreatePage(-1, "Second", second), 1);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.GetTabCtrl().SetActivePage(0);
  // The tab control covers the whole view.
  EXPECT_EQ(view.GetTabCtrl().geometry(), view.rect());

  QTest::mouseClick(view.GetTabCtrl().TabBar(), Qt::LeftButton, {}, StripCentre(view.GetTabCtrl(), 1));
  // A user click reaches OnSelChangeFunc once, with index 1.
  EXPECT_EQ(view.changes, std::vector<int>{1});
  EXPECT_TRUE(second->isVisible());
  EXPECT_FALSE(first->isVisible());

  view.resize(500, 350);
  QRect area;
  view.GetTabCtrl().GetPageRect(area);
  EXPECT_EQ(view.GetTabCtrl().geometry(), view.rect());
  // After a resize the control still covers the view, and the active page fills the new page area.
  EXPECT_EQ(second->geometry(), area);
}

}  // namespace
