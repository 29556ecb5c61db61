/*
 * Checks three controls built on Qt widgets. In CTreeCtrlEx's incremental search, typed keys build
 * a search text that selects a matching item. CListCtrlEx fits its columns, and
 * CProgressStatusBar's progress bar can sit beside a status pane or over it. The tree tests send
 * key, mouse, wheel and focus events straight to the widget. They read the search text both from
 * GetSearchText and from the ChangeIncrementBuffer calls that RecordingTree collects.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QTest>

#include "controls/ListCtrlEx.h"
#include "controls/ProgressStatusBar.h"
#include "controls/TreeCtrlEx.h"
#include "tests/support/QtTestApp.h"

namespace {

// A tree that records every search text it reports.
class RecordingTree : public CTreeCtrlEx {
 public:
  std::vector<std::string> reported;

 protected:
  // Receives the search text each time the control reports it, including "" when the search ends.
  void ChangeIncrementBuffer(std::string text) override { reported.push_back(text); }
};

class SearchTreeTest : public ::testing::Test {
 protected:
  // The root's children are 0 Orders, 1 orders_old, 2 Users and 3 zeta, which holds inner_1.sql.
  // The tree is shown, focused and exposed so that the sent key events are handled as keyboard
  // input.
  void SetUp() override {
    vantrel::test::QtTestApp::Create();
    m_tree = std::make_unique<RecordingTree>();
    m_tree->setHeaderHidden(true);
    m_tree->resize(300, 400);
    m_root = new QTreeWidgetItem(m_tree.get(), QStringList{"テーブル"});
    for (const char* name : {"Orders", "orders_old", "Users"}) Add(m_root, name);
    QTreeWidgetItem* folder = Add(m_root, "zeta");
    Add(folder, "inner_1.sql");
    m_tree->SetIncrementalSearch(1);
    m_tree->show();
    m_tree->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_tree.get()));
  }

  static QTreeWidgetItem* Add(QTreeWidgetItem* parent, const char* name) {
    return new QTreeWidgetItem(parent, QStringList{QString::fromUtf8(name)});
  }
  QTreeWidgetItem* Child(int i) const { return m_root->child(i); }
  std::string Selected() const {
    return m_tree->currentItem() == nullptr ? "" : m_tree->currentItem()->text(0).toStdString();
  }
  // A key as a keyboard delivers it: a letter's text follows shift.
  void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QString text;
    // Qt::Key_A to Key_Z have the codes of 'A' to 'Z', so key - Key_A is the letter's offset:
    // Key_R with Shift gives 'A' + 17 = 'R'. With Control held, or for any non-letter key, the
    // text stays empty and the control has only the key code.
    if (key >= Qt::Key_A && key <= Qt::Key_Z && !(modifiers & Qt::ControlModifier)) {
      text = QChar((modifiers & Qt::ShiftModifier ? 'A' : 'a') + (key - Qt::Key_A));
    }
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(m_tree.get(), &press);
  }

  std::unique_ptr<RecordingTree> m_tree;
  QTreeWidgetItem* m_root = nullptr;
};

TEST_F(SearchTreeTest, LetterCaseFollowsShiftAndAddingCharactersNeverGoesBack) {
  m_tree->setCurrentItem(Child(0));
  // Starting from Orders, lowercase "or" moves to orders_old, so matching follows letter case.
  Type(Qt::Key_O);
  Type(Qt::Key_R);
  EXPECT_EQ(Selected(), "orders_old");
  EXPECT_EQ(m_tree->GetSearchText(), "or");

  m_tree->setCurrentItem(Child(0));  // a selection change by the user ends the search
  EXPECT_EQ(m_tree->GetSearchText(), "");
  Type(Qt::Key_O, Qt::ShiftModifier);
  Type(Qt::Key_R);
  EXPECT_EQ(Selected(), "Orders");
  // The last entry in reported is the whole current text, not just the last letter.
  EXPECT_EQ(m_tree->reported.back(), "Or");

  // "Ord" still matches the selection; "Ordx" matches nothing: selection and text stay.
  Type(Qt::Key_D);
  // "Ordx" fits no item: the text still grows, but the selection is not moved.
  Type(Qt::Key_X);
  EXPECT_EQ(Selected(), "Orders");
  EXPECT_EQ(m_tree->GetSearchText(), "Ordx");
}

TEST_F(SearchTreeTest, SearchableKeysAppendAndOthersEmptyTheText) {
  m_tree->setCurrentItem(m_root);
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;  // the search text after the key, from "u"
  };
  // Digits, keypad digits, space, period and shifted underscore add their character. Shift and
  // CapsLock alone change nothing. Backslash, F5 and Ctrl+A empty the text.
  const Case cases[] = {
      {Qt::Key_7, Qt::NoModifier, "u7"},          {Qt::Key_7, Qt::KeypadModifier, "u7"},
      {Qt::Key_Space, Qt::NoModifier, "u "},      {Qt::Key_Period, Qt::NoModifier, "u."},
      {Qt::Key_Period, Qt::KeypadModifier, "u."}, {Qt::Key_Underscore, Qt::ShiftModifier, "u_"},
      {Qt::Key_Shift, Qt::ShiftModifier, "u"},    {Qt::Key_CapsLock, Qt::NoModifier, "u"},
      {Qt::Key_Backslash, Qt::NoModifier, ""},    {Qt::Key_F5, Qt::NoModifier, ""},
      {Qt::Key_A, Qt::ControlModifier, ""},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh "u", so one key's effect does not carry into the next case.
    m_tree->CancelSearch();
    Type(Qt::Key_U);
    Type(c.key, c.modifiers);
    EXPECT_EQ(m_tree->GetSearchText(), c.text) << "key " << c.key;
  }
}

TEST_F(SearchTreeTest, MatchInCollapsedBranchExpandsItAndSwitchingOffIsPlainTreeKeys) {
  m_tree->setCurrentItem(m_root);
  m_root->setExpanded(false);
  // Starting from the root, "inner" finds inner_1.sql below the collapsed root and zeta, and both
  // ancestors are expanded to show it.
  for (Qt::Key key : {Qt::Key_I, Qt::Key_N, Qt::Key_N, Qt::Key_E, Qt::Key_R}) Type(key);
  EXPECT_EQ(Selected(), "inner_1.sql");
  EXPECT_TRUE(m_root->isExpanded());
  EXPECT_TRUE(Child(3)->isExpanded());
  EXPECT_EQ(m_tree->GetSearchText(), "inner");

  m_tree->SetIncrementalSearch(0);
  EXPECT_EQ(m_tree->GetSearchText(), "inner");  // switching off keeps a pending text
  Type(Qt::Key_Z);                              // the tree's own first-letter navigation
  EXPECT_EQ(Selected(), "zeta");
}

TEST_F(SearchTreeTest, ClickWheelAndFocusLossEmptyTheText) {
  m_tree->expandAll();
  const auto type = [this] {
    m_tree->setCurrentItem(m_root);
    Type(Qt::Key_U);
    ASSERT_EQ(m_tree->GetSearchText(), "u");
    m_tree->reported.clear();
  };
  type();
  // expandAll makes Child(2) visible, so its rectangle gives a real point to click; the click also
  // reports "" through ChangeIncrementBuffer.
  QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {}, m_tree->visualItemRect(Child(2)).center());
  EXPECT_EQ(m_tree->GetSearchText(), "");
  ASSERT_FALSE(m_tree->reported.empty());
  EXPECT_EQ(m_tree->reported.back(), "");

  type();
  // One downward wheel notch (-120) on the viewport.
  QWheelEvent wheel(QPointF(5, 5), m_tree->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(m_tree->viewport(), &wheel);
  EXPECT_EQ(m_tree->GetSearchText(), "");

  type();
  // Focus is lost by Tab, with no click involved.
  QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(m_tree.get(), &focusOut);
  EXPECT_EQ(m_tree->GetSearchText(), "");
}

TEST(ListCtrlExTest, ColumnsFitTheWiderOfHeaderAndContent) {
  vantrel::test::QtTestApp::Create();
  QWidget parent;
  CListCtrlEx list;
  // Create gives non-zero on success.
  ASSERT_NE(list.Create(QRect(0, 0, 400, 200), &parent, 1001), 0);
  list.setHeaderLabels({"a very long header text", "b"});
  new QTreeWidgetItem(&list, QStringList{"x", "a much much longer cell text than the header"});
  list.setColumnWidth(0, 5);
  list.setColumnWidth(1, 5);
  list.SetAllColumnWidth();
  // Column 0's header is the wider, column 1's cell.
  EXPECT_EQ(list.columnWidth(0), list.header()->sectionSizeHint(0));
  // Column 1's cell is far wider than its "b" header, so its width exceeds the header hint by more
  // than 100 pixels.
  EXPECT_GT(list.columnWidth(1), list.header()->sectionSizeHint(1) + 100);
}

TEST(ProgressStatusBarTest, CoversItsPaneFollowsItAndForwardsTheRange) {
  vantrel::test::QtTestApp::Create();
  QMainWindow window;
  auto* bar = new CProgressStatusBar(&window);
  window.setStatusBar(bar);
  auto* pane = new QLabel("Search : ABCDEFG", bar);
  // AddPane returns 1; the pane is the place the progress bar later covers.
  EXPECT_EQ(bar->AddPane(pane), 1);
  window.resize(600, 300);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QProgressBar* progress = bar->GetProgressBar();
  EXPECT_FALSE(progress->isVisible());

  // ShowProgressBar returns the mode it replaces: -1 (hidden) at first, then 0, then 1. Mode 0
  // puts the bar left of the pane, mode 1 gives it the pane's geometry, and -1 hides it.
  EXPECT_EQ(bar->ShowProgressBar(0), -1);
  EXPECT_TRUE(progress->isVisible());
  EXPECT_LE(progress->geometry().right(), pane->geometry().left());
  EXPECT_EQ(bar->ShowProgressBar(1), 0);
  EXPECT_EQ(progress->geometry(), pane->geometry());
  window.resize(800, 300);
  // The wait lets the layout move the pane before the two geometries are compared again.
  QTest::qWait(20);
  EXPECT_EQ(progress->geometry(), pane->geometry());
  EXPECT_EQ(bar->ShowProgressBar(-1), 1);
  EXPECT_FALSE(progress->isVisible());

  // The upper bound is above 65535 and comes back whole.
  bar->SetRange32(0, 1000000);
  int lower = -1;
  int upper = -1;
  bar->GetRange(lower, upper);
  EXPECT_EQ(upper, 1000000);
  // SetPos and OffsetPos return the position before the change: 0, then 10, leaving 15.
  EXPECT_EQ(bar->SetPos(10), 0);
  EXPECT_EQ(bar->OffsetPos(5), 10);
  EXPECT_EQ(bar->GetPos(), 15);
  bar->SetRange(0, 100);
  // SetStep returns the old step of 10. Each StepIt returns the position before its step: 15, then
  // 55, leaving 95.
  EXPECT_EQ(bar->SetStep(40), 10);
  EXPECT_EQ(bar->StepIt(), 15);
  EXPECT_EQ(bar->StepIt(), 55);
  EXPECT_EQ(bar->GetPos(), 95);
  bar->StepIt();  // past the end it starts again
  // 95 + 40 = 135 passes the top of 100, and the position starts again at 135 - 100 = 35.
  EXPECT_EQ(bar->GetPos(), 35);
}

}  // namespace
