// Find in the running program's workspace: each editor (an SQL tab, the log,
// the procedure page) has a bar of its own; the read-only ones find but
// never replace; the keys reach the editor with the focus inside the real
// main window, and a wrap round is said in the status bar.

#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>

#include "app/shell/Hints.h"
#include "app/shell/TolvaneDoc.h"
#include "app/workspace/PropertyTab.h"
#include "controls/EditorFind.h"
#include "controls/FindBar.h"
#include "platform/core/ExecuteEvent.h"
#include "tests/frame/FrameTestSupport.h"
#include "tests/support/RuntimeFolder.h"

namespace vantrel::test {
namespace {

class FindInPagesTest : public FrameTest {
 protected:
  // The execute event is one per process and keeps the folder it was first
  // used with: a folder that outlives this suite, not one test's.
  static void SetUpTestSuite() {
    UseOwnRuntimeFolder();
    platform::ExecuteEvent();
  }

  CFuncTabView& View() { return *Frame().FuncTabView(); }

  // Shows the tab and gives editor the focus, as a click into it does.
  void Focus(int tab, CSqlEditCtrl* editor) {
    View().SelectTab(tab);
    Frame().activateWindow();
    editor->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(editor->hasFocus());
  }

  static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, Qt::Key(key), modifiers);
  }

  static void Finish(EditorFind& find) {
    for (int i = 0; i < 1000 && !find.IsComplete(); ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(find.IsComplete());
  }
};

TEST_F(FindInPagesTest, TheReadOnlyLogAndProcedurePageFindButHaveNoReplace) {
  Start();
  for (const char* line : {"接続しました", "SQL > SELECT 1", "SQL > SELECT 2", "切断しました"}) Frame().AddLog(line);
  CSqlEditCtrl* log = View().LogEdit();
  Focus(CFuncTabView::kLogTab, log);
  log->moveCursor(QTextCursor::Start);
  Press(Qt::Key_H, Qt::ControlModifier);
  FindBar& bar = *log->Find()->Bar();
  ASSERT_TRUE(bar.isVisible());
  EXPECT_FALSE(bar.IsReplaceShown());
  QTest::keyClicks(bar.FindEdit(), "select");
  Finish(*log->Find());
  EXPECT_EQ(log->textCursor().selectedText(), "SELECT");
  EXPECT_EQ(bar.StatusText(), "1 / 2");
  Press(Qt::Key_F3);
  Press(Qt::Key_F3);
  EXPECT_TRUE(bar.StatusText().startsWith("1 / 2")) << bar.StatusText().toStdString();
  // The wrap round is said in the status bar too.
  const QString message = Frame().statusBar()->currentMessage();
  EXPECT_TRUE(message.contains("先頭から")) << message.toStdString();
  log->Find()->ReplaceAll();
  EXPECT_EQ(View().LogText(), "接続しました\r\nSQL > SELECT 1\r\nSQL > SELECT 2\r\n切断しました\r\n");
  // The SQL tab's editor has a bar of its own, closed.
  EXPECT_FALSE(View().SqlEdit(CFuncTabView::kFirstSqlTab)->Find()->Bar()->isVisible());

  const std::string text = "CREATE PROCEDURE p AS\r\nSELECT 1\r\n";
  Frame().GetDocument()->UpdateAllViews(nullptr, HINT_SHOW_PROCEDURE, &text);
  CSqlEditCtrl* procedure = View().PropertyTab()->ProcEdit();
  Focus(CFuncTabView::kPropertyTab, procedure);
  procedure->moveCursor(QTextCursor::Start);
  Press(Qt::Key_F, Qt::ControlModifier);
  FindBar& procedureBar = *procedure->Find()->Bar();
  ASSERT_TRUE(procedureBar.isVisible());
  QTest::keyClicks(procedureBar.FindEdit(), "procedure");
  Finish(*procedure->Find());
  EXPECT_EQ(procedure->textCursor().selectedText(), "PROCEDURE");
  Press(Qt::Key_H, Qt::ControlModifier);
  EXPECT_FALSE(procedureBar.IsReplaceShown());
  Press(Qt::Key_Escape);
  EXPECT_FALSE(procedureBar.isVisible());
  EXPECT_TRUE(procedure->hasFocus());
}

TEST_F(FindInPagesTest, TheKeysReachTheSqlTabInTheMainWindow) {
  Start();
  CSqlEditCtrl* editor = View().SqlEdit(CFuncTabView::kFirstSqlTab);
  Focus(CFuncTabView::kFirstSqlTab, editor);
  editor->InsertRawText("SELECT a FROM t;\nSELECT b FROM t;\n");
  editor->moveCursor(QTextCursor::Start);
  Press(Qt::Key_H, Qt::ControlModifier);
  FindBar& bar = *editor->Find()->Bar();
  ASSERT_TRUE(bar.IsReplaceShown());
  QTest::keyClicks(bar.FindEdit(), "from t");
  bar.ReplaceEdit()->setText("FROM 得意先");
  QTest::mouseClick(bar.ReplaceAllButton(), Qt::LeftButton);
  for (int i = 0; i < 1000 && editor->Find()->IsReplacingAll(); ++i) QApplication::processEvents();
  EXPECT_EQ(editor->Text(), "SELECT a FROM 得意先;\nSELECT b FROM 得意先;\n");
  // Escape in the bar closes it and stops nothing else.
  Press(Qt::Key_Escape);
  EXPECT_FALSE(bar.isVisible());
  EXPECT_TRUE(editor->hasFocus());
  editor->SetModified(false);
}

}  // namespace
}  // namespace vantrel::test
