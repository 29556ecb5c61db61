/*
 * Exercises the SQL history dialog: its list shows each entry with a zero-based number, Copy puts
 * the selected row's text on the clipboard and accepts, and Close rejects without copying. The
 * fixture shows the dialog without a modal loop, so tests can click rows and buttons directly,
 * while a ScriptedDialogs instance records the clipboard writes the checks read. Only the last
 * test uses exec, driving it from a timer queued before the modal loop starts.
 */
#include "app/execution/SqlHistoryDlg.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/execution/MarkListCtrl.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

using vantrel::test::QtTestApp;
using vantrel::test::ScriptedDialogs;

class SqlHistoryDlgTest : public ::testing::Test {
 protected:
  void SetUp() override { QtTestApp::Create(); }

  CSqlHistoryDlg& Open(const std::vector<std::string>& history) {
    // Assigning a new dialog destroys the one from the previous case, so each loop iteration gets
    // a fresh list.
    m_dialog = std::make_unique<CSqlHistoryDlg>(nullptr, history);
    m_dialog->show();
    // Waiting for exposure gives the rows on-screen geometry, which ClickRow needs for visualRect.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_dialog.get()));
    return *m_dialog;
  }

  CMarkListCtrl* List() { return m_dialog->List(); }
  QPushButton* Button(int id) {
    // dynamic_cast gives null for an id that is no push button, and the failure then names the id.
    auto* button = dynamic_cast<QPushButton*>(m_dialog->Control(id));
    EXPECT_NE(button, nullptr) << id;
    return button;
  }
  void Click(int id) { QTest::mouseClick(Button(id), Qt::LeftButton); }

  // Clicks a row's SQL cell as the user does.
  void ClickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    CMarkListCtrl* list = List();
    // Column 1 is the SQL text cell; an invalid rectangle means the row does not exist.
    const QRect cell = list->visualRect(list->model()->index(row, 1));
    ASSERT_TRUE(cell.isValid()) << row;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, cell.center());
  }

  ScriptedDialogs m_dialogs;
  std::unique_ptr<CSqlHistoryDlg> m_dialog;
};

TEST_F(SqlHistoryDlgTest, ListsEveryEntryNumberedFromZero) {
  std::vector<std::string> history;
  for (int i = 0; i < 12; ++i) history.push_back("select " + std::to_string(i * 7) + " from 顧客");
  CSqlHistoryDlg& dialog = Open(history);

  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("SQL実行履歴"));
  EXPECT_EQ(CSqlHistoryDlg::IDD, 149);
  EXPECT_EQ(Button(CSqlHistoryDlg::IDC_OK)->text(), QStringLiteral("コピー"));
  EXPECT_TRUE(Button(CSqlHistoryDlg::IDC_OK)->isDefault());
  EXPECT_EQ(Button(CSqlHistoryDlg::IDC_CANCEL)->text(), QStringLiteral("閉じる"));
  EXPECT_EQ(dialog.Control(CSqlHistoryDlg::IDC_HISTORY_LIST), List());
  EXPECT_EQ(dialog.Control(999), nullptr);

  CMarkListCtrl* list = List();
  EXPECT_FALSE(list->IsOwnerDraw());
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
  ASSERT_EQ(list->GetColumnCount(), 2);
  EXPECT_EQ(list->GetHeaderText(0), "No");
  EXPECT_EQ(list->GetHeaderText(1), "SQL文");
  ASSERT_EQ(list->GetItemCount(), 12);
  for (int row = 0; row < 12; ++row) {
    EXPECT_EQ(list->GetItemText(row, 0), std::to_string(row));
    EXPECT_EQ(list->GetItemText(row, 1), history[row]);
  }
  // Fitted: the longest text fits its column.
  const int textWidth = list->fontMetrics().horizontalAdvance(QString::fromStdString(history.back()));
  EXPECT_GE(list->columnWidth(1), textWidth);
  EXPECT_TRUE(list->selectionModel()->selectedRows().isEmpty());
  EXPECT_TRUE(m_dialogs.ClipboardTexts().empty());

  // Showing the dialog again does not list the entries twice.
  dialog.hide();
  dialog.show();
  EXPECT_EQ(list->GetItemCount(), 12);
}

TEST_F(SqlHistoryDlgTest, CopyPutsTheLastSelectedTextOnTheClipboardAndCloses) {
  const std::vector<std::string> history{"select 1", "SELECT '表' FROM 顧客 WHERE a = 'ｱ'", "p\rq", "select 4"};
  struct Case {
    std::vector<int> clicks;
    int copied;
  };
  // Each case lists the rows clicked in order and the row whose text must be copied; with single
  // selection the last click wins, so {3, 1} copies row 1 and {1, 3} copies row 3. Row 2 carries a
  // lone CR, which must reach the clipboard as is.
  const Case cases[] = {{{0}, 0}, {{1}, 1}, {{2}, 2}, {{3, 1}, 1}, {{1, 3}, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copied);
    // A fresh recorder per case, so the check sees exactly one clipboard write from this case.
    ScriptedDialogs clipboard;
    CSqlHistoryDlg& dialog = Open(history);
    for (int row : c.clicks) ClickRow(row);
    Click(CSqlHistoryDlg::IDC_OK);

    EXPECT_EQ(clipboard.ClipboardTexts(), std::vector<std::string>{history[c.copied]});
    EXPECT_EQ(clipboard.ClipboardText(), history[c.copied]);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
}

TEST_F(SqlHistoryDlgTest, ReturnCopiesThroughTheDefaultButton) {
  const std::vector<std::string> history{"select 1", "select 2"};
  CSqlHistoryDlg& dialog = Open(history);
  ClickRow(1);
  // Return in the list triggers the default Copy button, which copies row 1 and closes.
  QTest::keyClick(List(), Qt::Key_Return);
  EXPECT_EQ(m_dialogs.ClipboardTexts(), std::vector<std::string>{"select 2"});
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(SqlHistoryDlgTest, CopyWithoutASelectedRowOnlyCloses) {
  struct Case {
    const char* name;
    std::vector<std::string> history;
    bool selectThenDeselect;
  };
  const Case cases[] = {
      {"nothing clicked", {"select 1", "select 2"}, false},
      {"row deselected, still current", {"select 1", "select 2"}, true},
      {"empty history", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDialogs clipboard;
    CSqlHistoryDlg& dialog = Open(c.history);
    if (c.selectThenDeselect) {
      ClickRow(1);
      // Control-click clears the selection while row 1 stays current, so Copy must go by the
      // selection and not by the current index.
      ClickRow(1, Qt::ControlModifier);
      ASSERT_EQ(List()->currentIndex().row(), 1);
      ASSERT_TRUE(List()->selectionModel()->selectedRows().isEmpty());
    }
    Click(CSqlHistoryDlg::IDC_OK);
    EXPECT_TRUE(clipboard.ClipboardTexts().empty());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
}

TEST_F(SqlHistoryDlgTest, CloseCopiesNothing) {
  CSqlHistoryDlg& dialog = Open({"select 1", "select 2"});
  ClickRow(0);
  Click(CSqlHistoryDlg::IDC_CANCEL);
  EXPECT_TRUE(m_dialogs.ClipboardTexts().empty());
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(SqlHistoryDlgTest, RunsModallyAndCopies) {
  CSqlHistoryDlg dialog(nullptr, {"select 'a'", "select 'b'"});
  // The timer has the dialog as context and zero delay, so it fires inside exec's loop and the
  // clicks run while the dialog is modal.
  QTimer::singleShot(0, &dialog, [&dialog] {
    CMarkListCtrl* list = dialog.List();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(0, 1)).center());
    QTest::mouseClick(dynamic_cast<QPushButton*>(dialog.Control(CSqlHistoryDlg::IDC_OK)), Qt::LeftButton);
  });
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(m_dialogs.ClipboardText(), "select 'a'");
}

}  // namespace
