// Ctrl+N, Ctrl+O, Ctrl+S and Ctrl+W act on the SQL tabs from wherever the
// focus is, the editor included.
#include <fstream>
#include <functional>

#include <QApplication>
#include <QTest>
#include <QTreeWidget>

#include "app/browser/TolvaneView.h"
#include "app/execution/MarkListCtrl.h"
#include "app/execution/ResultView.h"
#include "app/workspace/FuncTabView.h"
#include "app/workspace/SqlEditCtrl.h"
#include "tests/frame/FrameTestSupport.h"
#include "tests/support/ReadFile.h"

namespace vantrel::test {
namespace {

class SqlFileKeysTest : public FrameTest {
 protected:
  CFuncTabView& Tabs() { return *Frame().FuncTabView(); }

  void Activate() {
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
  }

  // Presses a key on whatever has the focus, as the user does, once the
  // commands' states are current.
  void Press(Qt::Key key) {
    Frame().Router()->UpdateCommandStates();
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, Qt::ControlModifier);
  }

  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = m_temp / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
};

TEST_F(SqlFileKeysTest, CtrlNOpensATabInFrontFromEveryPane) {
  CMainFrame& frame = Start();
  Activate();
  const std::pair<const char*, std::function<QWidget*()>> panes[] = {
      {"tree", [&] { return static_cast<QWidget*>(frame.TreeView()->Tree()); }},
      {"result list", [&] { return static_cast<QWidget*>(frame.ResultView()->List()); }},
      {"editor", [&] { return static_cast<QWidget*>(Tabs().SqlEdit(Tabs().CurTab())); }},
  };
  Tabs().SelectTab(2);
  for (const auto& [name, pane] : panes) {
    SCOPED_TRACE(name);
    QWidget* focus = pane();
    ASSERT_NE(focus, nullptr);
    focus->setFocus();
    const int before = Tabs().TabCount();
    Press(Qt::Key_N);
    ASSERT_EQ(Tabs().TabCount(), before + 1);
    EXPECT_EQ(Tabs().CurTab(), before);
    EXPECT_EQ(QApplication::focusWidget(), Tabs().SqlEdit(before)) << "the caret is in the new tab";
  }
  // The typing goes into the new tab, not the key's letter.
  QTest::keyClicks(QApplication::focusWidget(), "SELECT 1");
  EXPECT_EQ(Tabs().SqlEdit(Tabs().CurTab())->Text(), "SELECT 1");
  EXPECT_EQ(Tabs().SqlEdit(2)->Text(), "");
}

TEST_F(SqlFileKeysTest, CtrlOOpensTheChosenFileInANewTabInFront) {
  Start();
  Activate();
  const std::string path = WriteFile("売上.sql", "SELECT '売上'\r\nFROM t\r\n");
  Frame().TreeView()->Tree()->setFocus();

  m_dialogs.AnswerFile(std::nullopt);  // cancelled: nothing opens
  Press(Qt::Key_O);
  EXPECT_EQ(Tabs().TabCount(), 3);

  m_dialogs.AnswerFile(path);
  Press(Qt::Key_O);
  ASSERT_EQ(Tabs().TabCount(), 4);
  EXPECT_EQ(Tabs().CurTab(), 3);
  EXPECT_EQ(Tabs().TabTitle(3), "売上.sql");
  EXPECT_EQ(Tabs().SqlEdit(3)->Text(), "SELECT '売上'\nFROM t\n");
  EXPECT_EQ(Tabs().SqlEdit(3)->GetFilePath(), path);
  EXPECT_EQ(QApplication::focusWidget(), Tabs().SqlEdit(3));

  const std::vector<ui::FileChooserRequest> choosers = m_dialogs.FileChoosers();
  ASSERT_EQ(choosers.size(), 2u);
  EXPECT_FALSE(choosers.back().save);
  EXPECT_EQ(choosers.back().initialFolder, Base() + "sql");
  ASSERT_FALSE(choosers.back().filters.empty());
  EXPECT_EQ(choosers.back().filters.front().pattern, "*.sql");

  // A file that cannot be read says so and leaves no empty tab behind.
  m_dialogs.AnswerMessage(ui::IDOK);
  m_dialogs.AnswerFile(m_temp / "ない.sql");
  Press(Qt::Key_O);
  EXPECT_EQ(Tabs().TabCount(), 4);
  ASSERT_EQ(MessageTexts().size(), 1u);
  EXPECT_EQ(MessageTexts().front(), "ファイルを開けませんでした。\n" + (m_temp / "ない.sql"));
}

TEST_F(SqlFileKeysTest, CtrlSSavesTheTabInFrontAndANewTabAsksForAName) {
  Start();
  Activate();
  Tabs().SelectTab(2);
  Tabs().SqlEdit(2)->setFocus();
  QTest::keyClicks(Tabs().SqlEdit(2), "SELECT 2");

  const std::string path = m_temp / "二.sql";
  m_dialogs.AnswerFile(path);
  Press(Qt::Key_S);
  ASSERT_EQ(m_dialogs.FileChoosers().size(), 1u);
  EXPECT_TRUE(m_dialogs.FileChoosers().front().save);
  ASSERT_TRUE(WaitFor([&] { return !Tabs().SqlEdit(2)->IsModified(); }));
  EXPECT_EQ(ReadFile(path), "SELECT 2");
  EXPECT_EQ(Tabs().TabTitle(2), "二.sql");

  // Saved once, the tab keeps its file: no chooser the second time, and the
  // key works with the focus in the tree too.
  QTest::keyClicks(Tabs().SqlEdit(2), "0");
  Frame().TreeView()->Tree()->setFocus();
  Press(Qt::Key_S);
  EXPECT_EQ(m_dialogs.FileChoosers().size(), 1u);
  ASSERT_TRUE(WaitFor([&] { return ReadFile(path) == "SELECT 20"; }));
}

TEST_F(SqlFileKeysTest, CtrlWClosesOnlyTheSqlTabInFrontAskingAboutUnsavedText) {
  Start();
  Activate();
  Run(ID_SQL_NEW);
  ASSERT_EQ(Tabs().TabCount(), 4);
  Tabs().SelectTab(3);
  Tabs().SqlEdit(3)->setFocus();
  QTest::keyClicks(Tabs().SqlEdit(3), "SELECT 3");

  m_dialogs.AnswerMessage(ui::IDNO);  // discards the text
  Press(Qt::Key_W);
  EXPECT_EQ(Tabs().TabCount(), 3);
  ASSERT_EQ(MessageTexts().size(), 1u);
  EXPECT_EQ(MessageTexts()[0].rfind("現在の内容を保存しますか？", 0), 0u);

  // The next SQL tab in front closes at once: it holds nothing of the user's.
  ASSERT_EQ(Tabs().CurTab(), 2);
  Tabs().SqlEdit(2)->setFocus();
  Press(Qt::Key_W);
  EXPECT_EQ(Tabs().TabCount(), 2);

  // The log and the properties are no SQL tabs: the key leaves them open.
  Tabs().SelectTab(1);
  Tabs().Page(1)->setFocus();
  Press(Qt::Key_W);
  EXPECT_EQ(Tabs().TabCount(), 2);
  EXPECT_FALSE(Available(ID_FILE_CLOSE_SQL));
  EXPECT_EQ(m_dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vantrel::test
