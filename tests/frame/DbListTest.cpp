/*
 * Drives the database list bar of the main frame against a scripted server and checks what it
 * does. The server is scripted to list four names, one of them holding a closing bracket, and to
 * answer each bracket-quoted USE statement. Each test starts the program, connects through the
 * filled login dialog with database choice on, and waits for the list worker to finish before
 * acting. The tests then check the list, the document title, the saved database setting, the log
 * and command states. They also check the statements the server received, including their order
 * and whether any overlapped.
 */
#include <algorithm>

#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

#include "app/execution/MarkListCtrl.h"

#include "app/browser/TolvaneView.h"
#include "app/connection/DbSelectBar.h"
#include "app/execution/ResultView.h"
#include "app/shell/Hints.h"
#include "app/shell/TolvaneDoc.h"
#include "db/AdoDatabase.h"
#include "tests/frame/FrameTestSupport.h"
#include "tests/support/db/ScriptedProvider.h"

namespace {

using vantrel::test::FrameTest;
using vantrel::test::LoginInput;
using vantrel::test::ScriptedProvider;

// With the choose flag set, the typed database is not entered on connect; the first test shows the
// title and the saved database stay empty, and the bar's list is filled instead.
const LoginInput kChoose = vantrel::test::ServerLogin("srv", "u", "p", "sales", true);

// Records the hints the views receive.
struct Recorder : vantrel::docview::View {
  // Every hint received, in arrival order, so a test can compare the exact sequence.
  std::vector<int> hints;
  std::function<void(const std::string&)> onLog;
  void OnUpdate(View*, int hint, const std::string* object) override {
    hints.push_back(hint);
    // Only log hints that carry text reach the callback; the test below uses this to inspect the
    // frame while the worker is still writing lines.
    if (hint == HINT_LOG && onLog && object != nullptr) onLog(*object);
  }
};

class DbListTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // The names come back in this order, which the log keeps; the bracket in the third name makes
    // it need quoting.
    m_server.ScriptDatabases({"sales", "master", "Zeta]db", "model"});
    // A closing bracket inside a bracketed name is doubled, so the third name becomes USE
    // [Zeta]]db]; without these answers a switch would meet an unscripted statement.
    for (const char* use : {"USE [sales]", "USE [master]", "USE [Zeta]]db]", "USE [model]"}) m_server.AnswerNoResult(use);
  }

  CDbSelectBar& Bar() { return *Frame().DbSelectBar(); }
  bool WaitIdle() {
    // Polls through FrameTest::WaitFor, which gives up after about ten seconds and returns false,
    // so callers wrap it in ASSERT_TRUE.
    return WaitFor([this] { return !Frame().IsBusy(); });
  }
  // Selects a name in the list as the user does.
  void Pick(const std::string& name) {
    QComboBox* list = Bar().List();
    // findText returns -1 for an unknown name, which clears the selection instead of keeping the
    // old one.
    list->setCurrentIndex(list->findText(QString::fromStdString(name)));
  }
  std::string Selected() { return Bar().List()->currentText().toStdString(); }
  std::size_t ListStatements() {
    const std::vector<std::string> sql = m_server.Statements();
    // Counts how often the list was read, so a test can compare the count before and after a
    // refresh.
    return static_cast<std::size_t>(std::count(sql.begin(), sql.end(), "sp_databases"));
  }
  std::vector<std::string> UseStatements() {
    std::vector<std::string> uses;
    for (const std::string& sql : m_server.Statements()) {
      // rfind at position 0 is a prefix test: only statements that start with "USE " are kept.
      if (sql.rfind("USE ", 0) == 0) uses.push_back(sql);
    }
    return uses;
  }

  ScriptedProvider m_server;
};

TEST_F(DbListTest, ChoosingTheDatabaseFillsTheListThroughTheWorker) {
  CMainFrame& frame = Start();
  EXPECT_TRUE(Connect(kChoose));
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(m_app->Settings().m_database, "");
  EXPECT_EQ(frame.GetDocument()->GetTitle(), "");
  EXPECT_EQ(frame.windowTitle().toStdString(), "Vantrel");
  // The bar sorts without regard to case: a byte-order sort would put "Zeta]db" first, because 'Z'
  // sorts below 'm'. The log above keeps the server's order.
  EXPECT_EQ(Bar().Names(), (std::vector<std::string>{"master", "model", "sales", "Zeta]db"}));
  // Filling the list selects nothing, so -1 until the user picks a name.
  EXPECT_EQ(Bar().List()->currentIndex(), -1);
  EXPECT_EQ(Log(),
            "接続が完了しました\r\n"
            "データベース一覧を取得しています。\r\n"
            "データベース sales を登録\r\n"
            "データベース master を登録\r\n"
            "データベース Zeta]db を登録\r\n"
            "データベース model を登録\r\n"
            "データベース一覧を取得しました。\r\n");
  frame.Router()->UpdateCommandStates();
  EXPECT_TRUE(Bar().List()->isEnabled());
  EXPECT_TRUE(Available(IDC_DBSELECT_SELECT));
  EXPECT_TRUE(Available(IDC_DBSELECT_MASTER));
  EXPECT_TRUE(Available(IDC_DBSELECT_REFRESH));
  // Backup depends on the document title, which stays empty until a database is selected.
  EXPECT_FALSE(Available(ID_TOOL_BACKUP_DB));  // the title is still empty
}

TEST_F(DbListTest, SelectSwitchesWithAQuotedName) {
  CMainFrame& frame = Start();
  EXPECT_TRUE(Connect(kChoose));
  ASSERT_TRUE(WaitIdle());
  // Log length taken here, so the later check sees only the lines the switch adds.
  const std::size_t logged = Log().size();

  // Nothing selected: nothing happens.
  EXPECT_TRUE(Run(IDC_DBSELECT_SELECT));
  EXPECT_TRUE(UseStatements().empty());

  Pick("Zeta]db");
  EXPECT_TRUE(Run(IDC_DBSELECT_SELECT));
  EXPECT_EQ(UseStatements(), std::vector<std::string>{"USE [Zeta]]db]"});
  EXPECT_EQ(frame.GetDocument()->GetTitle(), "Zeta]db");
  EXPECT_EQ(m_app->Settings().m_database, "Zeta]db");
  // The title and setting keep the raw name; only the USE statement carries the quoted form.
  EXPECT_EQ(Log().substr(logged), "データベース Zeta]db に接続しました。\r\n");
  // Backup may be offered now that a user database is current.
  EXPECT_TRUE(IsCommandAvailable(ID_TOOL_BACKUP_DB, frame.AvailabilityInput()));

  // The current database again: nothing happens.
  EXPECT_TRUE(Run(IDC_DBSELECT_SELECT));
  // Still one USE: selecting the current database sends nothing to the server.
  EXPECT_EQ(UseStatements().size(), 1u);

  // A refresh lists again and selects the same name.
  EXPECT_TRUE(Run(IDC_DBSELECT_REFRESH));
  ASSERT_TRUE(WaitIdle());
  // After the refresh rebuilds the list, the current database is selected again.
  EXPECT_EQ(Selected(), "Zeta]db");
  EXPECT_EQ(Bar().Names().size(), 4u);
}

TEST_F(DbListTest, MasterButton) {
  CMainFrame& frame = Start();
  EXPECT_TRUE(Connect(kChoose));
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(Run(IDC_DBSELECT_MASTER));
  EXPECT_EQ(Selected(), "master");
  // One press both selects master in the list and switches to it.
  EXPECT_EQ(UseStatements(), std::vector<std::string>{"USE [master]"});
  EXPECT_EQ(frame.GetDocument()->GetTitle(), "master");

  // Already on master: only the list selection changes.
  Pick("sales");
  EXPECT_TRUE(Run(IDC_DBSELECT_MASTER));
  EXPECT_EQ(Selected(), "master");
  // Picking sales only moved the list selection; the current database stayed master, so no second
  // USE is sent.
  EXPECT_EQ(UseStatements().size(), 1u);
}

TEST_F(DbListTest, MasterMissingFromTheListDoesNothing) {
  // Replaces the four names from SetUp before the program starts, so the list holds sales alone.
  m_server.ScriptDatabases({"sales"});
  CMainFrame& frame = Start();
  EXPECT_TRUE(Connect(kChoose));
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(Run(IDC_DBSELECT_MASTER));
  EXPECT_TRUE(UseStatements().empty());
  EXPECT_EQ(frame.GetDocument()->GetTitle(), "");
}

TEST_F(DbListTest, FailuresGoToTheLog) {
  // The error is scripted before the connect, so the later switch to sales fails while master
  // works.
  m_server.AnswerError("USE [sales]", "no access to sales");
  CMainFrame& frame = Start();
  EXPECT_TRUE(Connect(kChoose));
  ASSERT_TRUE(WaitIdle());
  Pick("master");
  EXPECT_TRUE(Run(IDC_DBSELECT_SELECT));
  Pick("sales");
  EXPECT_TRUE(Run(IDC_DBSELECT_SELECT));
  // A failed switch leaves the title empty, yet the saved database stays the last one that worked.
  EXPECT_EQ(frame.GetDocument()->GetTitle(), "");
  EXPECT_EQ(m_app->Settings().m_database, "master");
  EXPECT_NE(Log().find("no access to sales"), std::string::npos);

  // No list: the error is logged and the list stays empty.
  m_server.AnswerError("sp_databases", "cannot list");
  EXPECT_TRUE(Run(IDC_DBSELECT_REFRESH));
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(Bar().Names().empty());
  EXPECT_NE(Log().find("cannot list"), std::string::npos);
  // The completion line appears only once, from the first listing, because the failed refresh
  // never logs completion.
  EXPECT_EQ(Log().rfind("データベース一覧を取得しました。"), Log().find("データベース一覧を取得しました。"));
}

TEST_F(DbListTest, PanesAndSessionCommandsAreLockedWhileTheWorkerRuns) {
  CMainFrame& frame = Start();
  Recorder recorder;
  bool sawBusy = false;
  recorder.onLog = [&](const std::string& line) {
    // Both forms of the register line are accepted; the callback acts only on that line, when the
    // worker is mid-run.
    if (line != "データベース 'sales' を登録" && line != "データベース sales を登録") return;
    frame.Router()->UpdateCommandStates();
    // While the worker runs, the panes, disconnect, select and the bar's list are all disabled,
    // but the SQL history command stays available.
    sawBusy = frame.IsBusy() && !frame.TreeView()->Tree()->isEnabled() &&
              !frame.ResultView()->List()->isEnabled() && !Available(ID_FILE_DISCONNECT) &&
              !Available(IDC_DBSELECT_SELECT) && !Bar().List()->isEnabled() && Available(ID_TOOL_SQL_HISTORY);
  };
  frame.GetDocument()->AddView(&recorder);
  EXPECT_TRUE(Connect(kChoose));
  ASSERT_TRUE(WaitIdle());
  // Removed before the recorder goes out of scope, so the document keeps no dangling view.
  frame.GetDocument()->RemoveView(&recorder);
  EXPECT_TRUE(sawBusy);
  frame.Router()->UpdateCommandStates();
  EXPECT_TRUE(frame.TreeView()->Tree()->isEnabled());
  EXPECT_TRUE(frame.ResultView()->List()->isEnabled());
  EXPECT_TRUE(Available(ID_FILE_DISCONNECT));
}

TEST_F(DbListTest, RefreshWithoutChoosingEndsTheWorkerAtOnce) {
  LoginInput fixed = kChoose;
  // Without the choose flag the typed database is entered directly, giving the title below.
  fixed.chooseDatabase = false;
  CMainFrame& frame = Start();
  EXPECT_TRUE(Connect(fixed));
  EXPECT_EQ(frame.GetDocument()->GetTitle(), "sales");
  EXPECT_FALSE(Available(IDC_DBSELECT_SELECT));
  Recorder recorder;
  frame.GetDocument()->AddView(&recorder);
  const std::string before = Log();
  EXPECT_TRUE(Run(ID_VIEW_REFRESH_ALL));
  ASSERT_TRUE(WaitIdle());
  frame.GetDocument()->RemoveView(&recorder);
  // The refresh broadcasts exactly one hint. Because no list is wanted here, the worker logs
  // nothing and the list stays empty.
  EXPECT_EQ(recorder.hints, std::vector<int>{HINT_REFRESH_ALL});
  EXPECT_EQ(Log(), before);
  EXPECT_TRUE(Bar().Names().empty());
}

// Every way to refresh the list ends an SQL run first: the list worker never
// shares the session with a statement under way.
TEST_F(DbListTest, RefreshEndsARunInProgressBeforeTheListWorkerStarts) {
  const std::string endless = "WAITFOR DELAY '01:00:00'";
  // The statement never finishes on its own; the server answers it only once it is cancelled, so
  // each refresh must stop it first.
  m_server.AnswerWhenCancelled(endless, "cancelled by the test");
  CMainFrame& frame = Start();
  EXPECT_TRUE(Connect(kChoose));
  ASSERT_TRUE(WaitIdle());
  frame.activateWindow();
  // The Shift+F5 case sends a key to the frame, which only works on the active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"button", [&] {
         auto* button = static_cast<QPushButton*>(Bar().Control(IDC_DBSELECT_REFRESH));
         ASSERT_TRUE(button->isEnabled());
         QTest::mouseClick(button, Qt::LeftButton);
       }},
      {"Shift+F5", [&] { QTest::keyClick(&frame, Qt::Key_F5, Qt::ShiftModifier); }},
      {"refresh all by id", [&] { EXPECT_TRUE(Run(ID_VIEW_REFRESH_ALL)); }},
      {"list refresh by id", [&] { EXPECT_TRUE(Run(IDC_DBSELECT_REFRESH)); }},
  };
  for (const auto& [name, refresh] : ways) {
    SCOPED_TRACE(name);
    const std::size_t listed = ListStatements();
    // Starts the endless run the same way the views request an SQL run.
    frame.GetDocument()->UpdateAllViews(nullptr, HINT_EXECUTE_SQL, &endless);
    ASSERT_TRUE(WaitFor([&] { return !m_server.Statements().empty() && m_server.Statements().back() == endless; }));
    // Refreshes command states so the refresh button is enabled while the run is under way.
    frame.Router()->UpdateCommandStates();
    refresh();
    // Waits for both the list worker to end and the run's thread to be collected before counting
    // statements.
    ASSERT_TRUE(WaitFor([&] { return !frame.IsBusy() && !frame.ResultView()->IsExecThreadHeld(); }));
    // The list was read once, after the statement had ended.
    EXPECT_EQ(ListStatements(), listed + 1);
    EXPECT_EQ(m_server.Statements().back(), "sp_databases");
    // The server records whether two statements were in progress at once; the cancel must come
    // before the listing.
    EXPECT_FALSE(m_server.SawOverlap());
    EXPECT_EQ(Bar().Names().size(), 4u);
  }
  // Every run was cancelled, so the completion message for SQL runs is never logged.
  EXPECT_EQ(Log().find("SQLの実行が完了しました"), std::string::npos);
  EXPECT_TRUE(frame.GetDatabase()->IsConnected());
}

TEST_F(DbListTest, ClosingRightAfterConnectStopsTheWorker) {
  Start();
  EXPECT_TRUE(Connect(kChoose));
  // Closes while the list worker may still be running; Exit must stop it.
  Close();
  Exit();
  // Exit resets the pointer, so TearDown's own Exit returns at once.
  EXPECT_EQ(m_app, nullptr);
}

}  // namespace
