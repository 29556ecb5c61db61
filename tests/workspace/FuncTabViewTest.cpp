/*
 * Tests the main frame's workspace tab view, which holds a Properties tab, a Log tab and numbered
 * SQL tabs. The view is driven through commands, document hints, keys, mouse clicks and the tab
 * menu. Each test starts the frame, then checks the titles, the tab in front, page visibility and
 * command availability. Dialogs, file choosers and the clipboard are answered by the fixture's
 * scripted dialogs, and files live in its temporary folder. Database cases use either a small
 * SQLite file connected through the frame's session or a ScriptedProvider standing in for SQL
 * Server.
 */
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTabBar>

#include "app/execution/ResultView.h"
#include "app/shell/Hints.h"
#include "app/shell/TolvaneDoc.h"
#include "app/workspace/ColumnPage.h"
#include "app/workspace/PropertyTab.h"
#include "app/workspace/SqlEditCtrl.h"
#include "app/workspace/TablePage.h"
#include "controls/HwndTabCtrl.h"
#include "db/AdoDatabase.h"
#include "platform/core/ExecuteEvent.h"
#include "tests/frame/FrameTestSupport.h"
#include "tests/support/ReadFile.h"
#include "tests/support/db/ScriptedProvider.h"

namespace vantrel::test {
namespace {

// A view that records the hints it hears.
class HintProbe : public docview::View {
 public:
  // Keeps each (hint, object) pair in arrival order; a hint sent without an object is stored as
  // "(none)".
  std::vector<std::pair<int, std::string>> hints;
  void OnUpdate(docview::View* /*sender*/, int hint, const std::string* object) override {
    hints.emplace_back(hint, object != nullptr ? *object : std::string("(none)"));
  }
  // Returns the objects of one hint kind only, in the order they arrived.
  std::vector<std::string> Objects(int hint) const {
    std::vector<std::string> objects;
    for (const auto& [h, object] : hints) {
      if (h == hint) objects.push_back(object);
    }
    return objects;
  }
};

class FuncTabViewTest : public FrameTest {
 protected:
  // Tab indexes: 0 is the Properties tab, 1 is the Log tab and 2 onward are the SQL tabs, as the
  // title checks below show.
  CFuncTabView& View() { return *Frame().FuncTabView(); }

  std::vector<std::string> Titles() {
    std::vector<std::string> titles;
    for (int i = 0; i < View().TabCount(); ++i) titles.push_back(View().TabTitle(i));
    return titles;
  }

  // Puts the focus into a tab's page, so that the workspace is the view that
  // commands reach first.
  void FocusTab(int index) {
    View().SelectTab(index);
    Frame().activateWindow();
    View().Page(index)->setFocus();
    // Lets the window activation and the focus change be delivered before a test runs or checks a
    // command.
    QApplication::processEvents();
  }

  // Returns a point in the tab strip's own coordinates, which the mouse, menu and tooltip events
  // below need.
  QPoint TabCentre(int index) { return View().TabCtrl()->TabBar()->tabRect(index).center(); }

  // A SQLite file with a table of Japanese name, connected through the frame's session.
  void ConnectSqlite() {
    // The file is filled with the sqlite3 library directly and closed before the frame opens it.
    // The table's three columns and two rows are what the property and result checks count on.
    const std::string file = m_temp / "work.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE 得意先 (番号 integer NOT NULL, 名称 varchar(40), 住所 text);"
                           "INSERT INTO 得意先 VALUES (1, '山田商店', '東京'), (2, '佐藤製作所', '大阪');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_EQ(Frame().GetDatabase()->ConnectAccess(file.c_str(), "Microsoft.Jet.OLEDB.4.0"), 1)
        << Frame().GetDatabase()->GetError();
    // A non-null table list shows that the session can read the schema.
    ASSERT_NE(Frame().GetDatabase()->GetTables(nullptr), nullptr);
  }

  // Sends the hint with a null sender, so every view of the document hears it, the tab view
  // included.
  void Hint(int hint, const std::string& object) { Frame().GetDocument()->UpdateAllViews(nullptr, hint, &object); }
  void Hint(int hint) { Frame().GetDocument()->UpdateAllViews(nullptr, hint, nullptr); }
};

TEST_F(FuncTabViewTest, StartsWithPropertiesLogAndOneSqlTab) {
  Start();
  // The first SQL tab is index 2, yet the Properties tab is the one in front.
  EXPECT_EQ(Titles(), (std::vector<std::string>{"プロパティ", "Log", "SQL(1)"}));
  EXPECT_EQ(View().CurTab(), CFuncTabView::kPropertyTab);
  EXPECT_TRUE(View().PropertyTab()->isVisible());
  CPropertyTab& properties = *View().PropertyTab();
  ASSERT_EQ(properties.GetItemCount(), 3);
  EXPECT_EQ(properties.GetItemText(0), "テーブル");
  EXPECT_EQ(properties.GetItemText(1), "カラム");
  EXPECT_EQ(properties.GetItemText(2), "ストアドプロシージャ");
  EXPECT_TRUE(properties.TablePage()->isVisible());
  EXPECT_TRUE(properties.ProcEdit()->isReadOnly());
  EXPECT_TRUE(View().LogEdit()->isReadOnly());
  EXPECT_FALSE(View().SqlEdit(2)->isReadOnly());
  EXPECT_NE(View().SqlEdit(2)->GetLineShow(), 0);
}

TEST_F(FuncTabViewTest, NewTabsAreNumberedOnceAndClosingSelectsTheTabToTheLeft) {
  Start();
  FocusTab(2);
  // With the focus in the workspace, ID_SQL_NEW adds SQL(2) and the hint adds SQL(3); neither
  // takes the front from SQL(1).
  ASSERT_TRUE(Run(ID_SQL_NEW));
  Hint(HINT_NEW_SQL);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"プロパティ", "Log", "SQL(1)", "SQL(2)", "SQL(3)"}));
  EXPECT_EQ(View().CurTab(), 2) << "a new tab is not selected";

  // Closing SQL(2) does not free its number, so the next new tab is SQL(4).
  EXPECT_TRUE(View().CloseTab(3));
  Hint(HINT_NEW_SQL);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"プロパティ", "Log", "SQL(1)", "SQL(3)", "SQL(4)"}));
  EXPECT_EQ(View().CurTab(), 2);
  EXPECT_TRUE(View().Page(2)->isVisible());

  // Tabs 0 and 1 are the fixed tabs, 5 is one past the last of five tabs, and -1 is no tab; none
  // of them closes.
  for (int fixed : {0, 1, 5, -1}) EXPECT_FALSE(View().CloseTab(fixed)) << fixed;
  // Closes the SQL tabs from the right, each while it is in front, so the front moves left each
  // time and ends on the Log tab.
  while (View().TabCount() > CFuncTabView::kFirstSqlTab) {
    View().SelectTab(View().TabCount() - 1);
    ASSERT_TRUE(View().CloseTab(View().TabCount() - 1));
  }
  EXPECT_EQ(View().CurTab(), CFuncTabView::kLogTab);
  EXPECT_TRUE(View().LogEdit()->isVisible());
  // No dialog came up that the test did not script.
  EXPECT_EQ(m_dialogs.Unscripted(), 0);
}

TEST_F(FuncTabViewTest, CtrlPageKeysStepThroughTheTabs) {
  Start();
  Hint(HINT_NEW_SQL);
  FocusTab(2);
  struct Step {
    Qt::Key key;
    int tab;
  } steps[] = {{Qt::Key_PageDown, 3}, {Qt::Key_PageDown, 0}, {Qt::Key_PageUp, 3}, {Qt::Key_PageUp, 2}};
  for (const Step& s : steps) {
    // The key goes to whichever widget has the focus, and the focus follows the page brought to
    // the front.
    QTest::keyClick(QApplication::focusWidget(), s.key, Qt::ControlModifier);
    EXPECT_EQ(View().CurTab(), s.tab);
    EXPECT_TRUE(View().Page(s.tab)->isVisible());
  }
  EXPECT_EQ(QApplication::focusWidget(), View().Page(2)) << "the page in front takes the keys";
  // The editor is still empty, so the Ctrl+Page keys switched tabs without typing into it.
  EXPECT_EQ(View().SqlEdit(2)->Text(), "");
}

TEST_F(FuncTabViewTest, MiddleClickAndTabMenuCloseOnlySqlTabs) {
  Start();
  Hint(HINT_NEW_SQL);
  QTabBar* strip = View().TabCtrl()->TabBar();
  for (int fixed : {0, 1}) {
    // A middle click on a fixed tab closes nothing, so all four tabs remain.
    QTest::mouseClick(strip, Qt::MiddleButton, {}, TabCentre(fixed));
    EXPECT_EQ(View().TabCount(), 4) << fixed;
  }
  // A middle click on tab 3 closes SQL(2).
  QTest::mouseClick(strip, Qt::MiddleButton, {}, TabCentre(3));
  EXPECT_EQ(Titles(), (std::vector<std::string>{"プロパティ", "Log", "SQL(1)"}));

  struct Case {
    int tab;
    bool closeEnabled;
  } cases[] = {{0, false}, {1, false}, {2, true}};
  for (const Case& c : cases) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, TabCentre(c.tab), strip->mapToGlobal(TabCentre(c.tab)));
    QApplication::sendEvent(strip, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << c.tab;
    // The view records which tab the menu was opened on, so the menu's actions work on that tab
    // rather than on the one in front.
    EXPECT_EQ(View().MenuTab(), c.tab);
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text().toStdString(), "新規SQL(&N)");
    EXPECT_EQ(actions[1]->text().toStdString(), "このタブを閉じる(&C)");
    EXPECT_EQ(actions[1]->isEnabled(), c.closeEnabled) << c.tab;
    if (c.closeEnabled) {
      actions[1]->trigger();
    } else {
      actions[0]->trigger();
    }
    menu->close();
  }
  // Two tabs were added by the menu on tabs 0 and 1, then SQL(1) was closed.
  EXPECT_EQ(Titles(), (std::vector<std::string>{"プロパティ", "Log", "SQL(3)", "SQL(4)"}));
  EXPECT_EQ(View().CurTab(), CFuncTabView::kLogTab);

  // A right-click beside the tabs opens nothing.
  const QPoint beside(strip->width() - 2, strip->height() / 2);
  ASSERT_EQ(strip->tabAt(beside), -1);
  QContextMenuEvent event(QContextMenuEvent::Mouse, beside, strip->mapToGlobal(beside));
  QApplication::sendEvent(strip, &event);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(FuncTabViewTest, SaveRenamesTheTabAndTellsTheOtherViews) {
  Start();
  HintProbe probe;
  Frame().GetDocument()->AddView(&probe);
  FocusTab(2);
  CSqlEditCtrl* editor = View().SqlEdit(2);
  editor->setPlainText("SELECT 1\nFROM 得意先");

  // A cancelled chooser changes nothing.
  m_dialogs.AnswerFile(std::nullopt);
  // ID_SQL_SAVE_AS still counts as run when the chooser is cancelled; the tab keeps its title and
  // no hint is sent.
  EXPECT_TRUE(Run(ID_SQL_SAVE_AS));
  EXPECT_EQ(View().TabTitle(2), "SQL(1)");
  EXPECT_TRUE(probe.Objects(HINT_SQL_FILES_CHANGED).empty());

  std::filesystem::create_directories(m_temp / "sql");
  const std::string path = m_temp / "sql/a.sql";
  // The tab has no file yet, so ID_SQL_SAVE also asks for one and takes this path.
  m_dialogs.AnswerFile(path);
  EXPECT_TRUE(Run(ID_SQL_SAVE));
  EXPECT_EQ(View().TabTitle(2), "a.sql");
  {
    // The tab's tip names the whole path, so that files of one name differ.
    QTabBar* strip = View().TabCtrl()->TabBar();
    QHelpEvent help(QEvent::ToolTip, TabCentre(2), strip->mapToGlobal(TabCentre(2)));
    QApplication::sendEvent(strip, &help);
    EXPECT_EQ(View().TabCtrl()->ToolTipText(), path);
  }
  // The file is written with CRLF line breaks, and the Japanese name is expected as exactly these
  // bytes.
  EXPECT_EQ(ReadFile(path), "SELECT 1\r\nFROM \x93\xbe\x88\xd3\x90\xe6");
  EXPECT_EQ(probe.Objects(HINT_SQL_FILES_CHANGED), std::vector<std::string>{path});
  EXPECT_FALSE(editor->IsModified());

  // Save again goes to the same file without asking.
  editor->setPlainText("SELECT 2");
  EXPECT_TRUE(Run(ID_SQL_SAVE));
  EXPECT_EQ(ReadFile(path), "SELECT 2");
  // There were only two choosers in all, the cancelled one and the first save, so the second save
  // reused the file.
  EXPECT_EQ(m_dialogs.FileChoosers().size(), 2u);
  // Each successful save sends the hint once, with the path.
  EXPECT_EQ(probe.Objects(HINT_SQL_FILES_CHANGED).size(), 2u);
  Frame().GetDocument()->RemoveView(&probe);
}

TEST_F(FuncTabViewTest, OpeningAFileAddsATabWithoutSelectingIt) {
  Start();
  const std::string path = m_temp / "report.sql";
  {
    std::ofstream out(path, std::ios::binary);
    out << "SELECT *\r\nFROM t";
  }
  Hint(HINT_OPEN_SQL_FILE, path);
  // A file that does not exist still gets a tab: an empty one, titled like a new tab (SQL(3)).
  Hint(HINT_OPEN_SQL_FILE, m_temp / "missing.sql");
  // Opened files go after the existing tabs, and the front stays on Properties.
  EXPECT_EQ(Titles(), (std::vector<std::string>{"プロパティ", "Log", "SQL(1)", "report.sql", "SQL(3)"}));
  EXPECT_EQ(View().CurTab(), CFuncTabView::kPropertyTab);
  // The file's CRLF breaks read back as LF, and the editor's text ends with a newline after the
  // last line.
  EXPECT_EQ(View().SqlEdit(3)->Text(), "SELECT *\nFROM t\n");
  EXPECT_EQ(View().SqlEdit(3)->GetFilePath(), path);
  EXPECT_EQ(View().SqlEdit(4)->Text(), "");
}

TEST_F(FuncTabViewTest, LogLinesFollowTheLogTabSetting) {
  Start();
  struct Case {
    int logTabActive;
    int front;
  } cases[] = {{1, CFuncTabView::kLogTab}, {0, 2}};
  for (const Case& c : cases) {
    m_app->Settings().m_logTabActive = c.logTabActive;
    View().SelectTab(2);
    Frame().AddLog("一行目");
    EXPECT_EQ(View().CurTab(), c.front) << c.logTabActive;
    EXPECT_TRUE(View().Page(c.front)->isVisible());
  }
  // Both lines are kept, each ending in CRLF, whichever tab was in front.
  EXPECT_EQ(Log(), "一行目\r\n一行目\r\n");
}

TEST_F(FuncTabViewTest, TheLogKeepsEveryLineWithTheCaretAtItsEnd) {
  Start();
  m_app->Settings().m_logTabActive = 0;
  View().SelectTab(CFuncTabView::kLogTab);
  CSqlEditCtrl* log = View().LogEdit();
  std::string expected;
  // 3000 lines make the log taller than its view, so the scroll checks at the end have something
  // to test.
  for (int i = 0; i < 3000; ++i) {
    const std::string line = "SQL > SELECT " + std::to_string(i) + " 'まだ閉じない";
    Frame().AddLog(line.c_str());
    expected += line + "\r\n";
    if (i == 10) {
      // The user selects something; the next line still goes to the end.
      log->selectAll();
    }
  }
  EXPECT_EQ(Log(), expected);
  // characterCount includes the document's final paragraph separator, so count minus 1 is the
  // position just after the last character.
  EXPECT_EQ(log->textCursor().position(), log->document()->characterCount() - 1);
  EXPECT_FALSE(log->textCursor().hasSelection());
  EXPECT_TRUE(log->viewport()->rect().intersects(log->cursorRect())) << "the end is in view";
  // Being within one step of the bottom shows the view scrolled to the newest line.
  EXPECT_GE(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum() - 1);
}

TEST_F(FuncTabViewTest, CommandsFollowTheTabInFront) {
  Start();
  ConnectSqlite();
  m_app->Settings().m_logTabActive = 0;
  Frame().AddLog("a log line");
  View().SqlEdit(2)->setPlainText("SELECT 1");
  // Per tab, the Properties tab enables none of these commands, the log only copy and select all,
  // and a SQL editor all of them.
  struct Case {
    int tab;
    bool execute, save, copy, paste, selectAll;
  } cases[] = {
      {CFuncTabView::kPropertyTab, false, false, false, false, false},
      {CFuncTabView::kLogTab, false, false, true, false, true},
      {2, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    FocusTab(c.tab);
    // Text is selected in the log and in the editor before the checks, so copy has something to
    // act on.
    if (c.tab == CFuncTabView::kLogTab) View().LogEdit()->selectAll();
    if (c.tab == 2) View().SqlEdit(2)->selectAll();
    EXPECT_EQ(Available(ID_SQL_EXECUTE), c.execute) << c.tab;
    EXPECT_EQ(Available(ID_SQL_SAVE), c.save) << c.tab;
    EXPECT_EQ(Available(ID_SQL_SAVE_AS), c.save) << c.tab;
    EXPECT_EQ(Available(ID_EDIT_COPY), c.copy) << c.tab;
    EXPECT_EQ(Available(ID_EDIT_PASTE), c.paste) << c.tab;
    EXPECT_EQ(Available(ID_EDIT_SELECT_ALL), c.selectAll) << c.tab;
    // A new SQL tab can be made from any tab.
    EXPECT_TRUE(Available(ID_SQL_NEW)) << c.tab;
  }

  // Copy reaches the editor in front.
  FocusTab(2);
  View().SqlEdit(2)->selectAll();
  EXPECT_TRUE(Run(ID_EDIT_COPY));
  // This is the in-memory clipboard kept by the scripted dialogs.
  EXPECT_EQ(m_dialogs.ClipboardText(), "SELECT 1");

  // Execute needs a text, no run in progress and a connection.
  ASSERT_TRUE(platform::ExecuteEvent().Set());
  EXPECT_FALSE(Available(ID_SQL_EXECUTE));
  platform::ExecuteEvent().Reset();
  View().SqlEdit(2)->clear();
  EXPECT_FALSE(Available(ID_SQL_EXECUTE));
  View().SqlEdit(2)->setPlainText("SELECT 1");
  Frame().GetDatabase()->Close();
  EXPECT_FALSE(Available(ID_SQL_EXECUTE));
  // Cleared so that closing the frame after the test raises no save question.
  View().SqlEdit(2)->SetModified(false);
}

TEST_F(FuncTabViewTest, PropertyPagesFollowTheTreesHints) {
  Start();
  ConnectSqlite();
  CTablePage& table = *View().PropertyTab()->TablePage();
  CColumnPage& columns = *View().PropertyTab()->ColumnPage();
  Hint(HINT_SHOW_TABLE, "得意先");
  // The table page has three rows: row 1 holds the name and row 2 the kind.
  ASSERT_EQ(table.GetItemCount(), 3);
  EXPECT_EQ(table.GetItemText(1, 1), "得意先");
  EXPECT_EQ(table.GetItemText(2, 1), "テーブル");
  // Four columns: the table's three columns sit in 1 to 3 after column 0, which is the one column
  // left once the page is cleared.
  ASSERT_EQ(columns.GetColumnCount(), 4);
  EXPECT_EQ(columns.GetHeaderText(1), "番号");
  EXPECT_EQ(columns.GetHeaderText(3), "住所");

  Hint(HINT_CLEAR_PROPERTIES);
  EXPECT_EQ(table.GetItemCount(), 0);
  EXPECT_EQ(columns.GetItemCount(), 0);
  EXPECT_EQ(columns.GetColumnCount(), 1);

  // A SQL tab is put in front to show that the procedure hint switches only the property tab's own
  // page.
  View().SelectTab(2);
  Hint(HINT_SHOW_PROCEDURE, "CREATE PROCEDURE p AS\r\nSELECT 1\r\n");
  EXPECT_EQ(View().PropertyTab()->GetCurSel(), CPropertyTab::kProcedurePage);
  // The hint's CRLF breaks read back as LF.
  EXPECT_EQ(View().PropertyTab()->ProcEdit()->Text(), "CREATE PROCEDURE p AS\nSELECT 1\n");
  EXPECT_EQ(View().CurTab(), 2) << "the workspace's own tab stays";
}

TEST_F(FuncTabViewTest, TheColumnPageWaitsForTheRunBeforeUsingTheSession) {
  Start();
  ConnectSqlite();
  m_app->Settings().m_logTabActive = 0;
  CColumnPage& columns = *View().PropertyTab()->ColumnPage();
  FocusTab(2);
  View().SqlEdit(2)->setPlainText("SELECT 名称, 住所 FROM 得意先");
  ASSERT_TRUE(Run(ID_SQL_EXECUTE));
  // The run has the session now: the page waits for it.
  EXPECT_TRUE(Frame().ResultView()->IsExecThreadHeld());
  EXPECT_TRUE(View().HasPendingFill());
  EXPECT_EQ(columns.GetItemCount(), 0) << "not filled yet";
  // WaitFor keeps the wait going until the run ends and the pending fill is done.
  ASSERT_TRUE(WaitFor([&] { return !View().HasPendingFill(); }));
  EXPECT_FALSE(Frame().ResultView()->IsExecThreadHeld());
  // The two selected columns sit in columns 1 and 2 after column 0. For 名称, row 0 gives the type
  // varchar and row 1 the size 40.
  ASSERT_EQ(columns.GetColumnCount(), 3);
  EXPECT_EQ(columns.GetHeaderText(1), "名称");
  EXPECT_EQ(columns.GetItemText(0, 1), "varchar");
  EXPECT_EQ(columns.GetItemText(1, 1), "40");
  // The result list received both rows of the table.
  EXPECT_EQ(Frame().ResultView()->List()->GetItemCount(), 2);

  // A table hint while a run holds the session waits too, then both pages fill.
  View().SqlEdit(2)->setPlainText("UPDATE 得意先 SET 住所 = '京都' WHERE 番号 = 2");
  ASSERT_TRUE(Run(ID_SQL_EXECUTE));
  // Sent after the UPDATE has started, so the table hint is deferred the same way and later fills
  // both pages.
  Hint(HINT_SHOW_TABLE, "得意先");
  EXPECT_TRUE(View().HasPendingFill());
  ASSERT_TRUE(WaitFor([&] { return !View().HasPendingFill(); }));
  EXPECT_EQ(View().PropertyTab()->TablePage()->GetItemCount(), 3);
  // After this fill the column page shows all three of the table's columns again.
  EXPECT_EQ(columns.GetColumnCount(), 4);
  View().SqlEdit(2)->SetModified(false);
}

TEST_F(FuncTabViewTest, TheTabsKeepOffTheSessionWhileTheDatabaseListWorkerRuns) {
  // Stands in for the SQL Server that the login below reaches, with two databases and one table
  // scripted.
  ScriptedProvider server;
  server.ScriptDatabases({"sales", "master"});
  server.SetTables(ScriptedProvider::MakeTables({{"受注", "TABLE"}}));
  Start();
  m_app->Settings().m_logTabActive = 0;
  FocusTab(2);
  View().SqlEdit(2)->setPlainText("SELECT 1");
  struct Seen {
    bool busy = false, editorLocked = false, executeOff = false, saveOff = false, fillWaits = false;
  } seen;
  // Makes the checks run once only, on the first log line naming "sales", which arrives while the
  // database list worker still runs.
  bool checked = false;
  struct LogWatch : docview::View {
    std::function<void(const std::string&)> onLog;
    void OnUpdate(docview::View*, int hint, const std::string* object) override {
      if (hint == HINT_LOG && object != nullptr && onLog) onLog(*object);
    }
  } watch;
  watch.onLog = [&](const std::string& line) {
    if (checked || line.find("sales") == std::string::npos) return;
    checked = true;
    // Refreshes the command states first, so the editor's enabled state is read as it stands
    // during the worker's run.
    Frame().Router()->UpdateCommandStates();
    seen.busy = Frame().IsBusy();
    // The SQL editor is disabled while the log stays usable.
    seen.editorLocked = !View().SqlEdit(2)->isEnabled() && View().LogEdit()->isEnabled();
    docview::CommandState execute(ID_SQL_EXECUTE);
    View().OnUpdateCommand(execute);
    seen.executeOff = !execute.IsEnabled();
    docview::CommandState save(ID_SQL_SAVE);
    View().OnUpdateCommand(save);
    seen.saveOff = !save.IsEnabled();
    const std::string table = "受注";
    // A table hint sent at this moment must wait, just as one sent during a run does.
    Frame().GetDocument()->UpdateAllViews(nullptr, HINT_SHOW_TABLE, &table);
    seen.fillWaits = View().HasPendingFill();
  };
  Frame().GetDocument()->AddView(&watch);
  EXPECT_TRUE(Connect(ServerLogin("srv", "u", "p", "sales", true)));
  // Waits for the worker to end and the deferred fill to finish before the watching view is
  // removed.
  ASSERT_TRUE(WaitFor([&] { return !Frame().IsBusy() && !View().HasPendingFill(); }));
  Frame().GetDocument()->RemoveView(&watch);
  ASSERT_TRUE(checked);
  EXPECT_TRUE(seen.busy);
  EXPECT_TRUE(seen.editorLocked);
  EXPECT_TRUE(seen.executeOff);
  EXPECT_TRUE(seen.saveOff);
  EXPECT_TRUE(seen.fillWaits);
  // Once the worker has ended, a refresh enables the editor again and save becomes available.
  Frame().Router()->UpdateCommandStates();
  EXPECT_TRUE(View().SqlEdit(2)->isEnabled());
  FocusTab(2);
  EXPECT_TRUE(Available(ID_SQL_SAVE));
  View().SqlEdit(2)->SetModified(false);
}

TEST_F(FuncTabViewTest, ClosingTheProgramAsksEveryUnsavedTab) {
  Start();
  Hint(HINT_NEW_SQL);
  View().SqlEdit(2)->setPlainText("SELECT 1");
  View().SqlEdit(3)->setPlainText("SELECT 2");
  // The answers are used in order: first the closing question, then one answer per modified tab,
  // SQL(1) before SQL(2).
  m_dialogs.AnswerMessage(ui::IDOK);   // close with unsaved SQL
  m_dialogs.AnswerMessage(ui::IDNO);   // SQL(1): discard
  m_dialogs.AnswerMessage(ui::IDNO);   // SQL(2): discard
  // close() returns true because every answer let the frame close.
  EXPECT_TRUE(Frame().close());
  const std::vector<std::string> texts = MessageTexts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].rfind("保存されていないSQLがありますが、終了しますか？", 0), 0u);
  EXPECT_EQ(texts[1].rfind("現在の内容を保存しますか？", 0), 0u);
  // Both tabs get the same question text.
  EXPECT_EQ(texts[2], texts[1]);
  // All three scripted answers were used, so the frame asked at least the expected questions.
  EXPECT_EQ(m_dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vantrel::test
