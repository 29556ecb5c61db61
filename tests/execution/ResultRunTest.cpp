// SQL runs from the document hint to rows in the result list and lines in the
// log, in the program's real main frame, on a SQLite file and on the test
// PostgreSQL through ODBC.

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QTest>

#include "app/execution/MarkListCtrl.h"
#include "app/execution/ResultView.h"
#include "app/shell/CommandIds.h"
#include "app/shell/Hints.h"
#include "app/shell/MainFrame.h"
#include "app/shell/TolvaneApp.h"
#include "app/shell/TolvaneDoc.h"
#include "app/workspace/FuncTabView.h"
#include "app/workspace/SqlEditCtrl.h"
#include "db/AdoDatabase.h"
#include "platform/core/ExecuteEvent.h"
#include "platform/docview/CommandRouter.h"
#include "platform/ui/UiThread.h"
#include "tests/frame/FrameTestSupport.h"
#include "tests/support/RuntimeFolder.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"
#include "tests/support/db/MariaDbServer.h"
#include "tests/support/db/PgServer.h"

namespace {

using vantrel::test::PgServer;
using vantrel::test::ScopedEnvironment;
using vantrel::test::ScriptedDialogs;
using vantrel::test::TempFolder;

using Grid = std::vector<std::vector<std::string>>;

const std::string kCompleted = "SQLの実行が完了しました\r\n\r\n";
const std::string kNotConnected = "コネクションが確立されていないためSQLを実行することができません。\r\n";

const std::string kStopped = "SQLの実行を中止しました。\r\n";

// The log line a run starts with (the log adds its own line break).
std::string SqlLine(const std::string& sql) { return "SQL > " + sql + "\r\n\r\n"; }

// The end of a completed run's log: the completion line, then the row count
// and the time taken (written as T, see Since).
std::string Done(const std::string& rows) { return kCompleted + "取得行数: " + rows + " 行（T 秒）\r\n"; }

// A query that runs until it is cancelled: a recursive count far beyond what
// any machine finishes.
const char* const kEndlessCount =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000000000) "
    "SELECT count(*) FROM c";
// The same as a stream of rows that never ends.
const char* const kEndlessRows =
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000000000) SELECT x FROM c";

enum class Backend { Sqlite, Postgres, MariaDb };

const char* BackendLabel(Backend backend) {
  switch (backend) {
    case Backend::Sqlite:
      return "Sqlite";
    case Backend::Postgres:
      return "Postgres";
    case Backend::MariaDb:
      return "MariaDb";
  }
  return "Unknown";
}

// The texts a test runs, in each back end's words.
struct BackendSql {
  std::string createTable;      // t (id, name, flag), of this session only on a server
  std::string longStatement;    // runs until it is stopped
  std::string manyRows;         // rows that take a while to arrive
  std::string endlessRows;      // rows that keep coming (for a while, on MariaDB), x and a NULL n
  std::string insertReturning;  // inserts (3, 'three') into t and returns id and name
};

const BackendSql& SqlOf(Backend backend) {
  static const BackendSql sqlite{
      "CREATE TABLE t (id integer, name varchar(20), flag boolean)", kEndlessCount, kEndlessRows,
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000000000) "
      "SELECT x, NULL AS n FROM c",
      "WITH x AS (SELECT 3 AS id, 'three' AS name) INSERT INTO t (id, name) SELECT id, name FROM x RETURNING id, name"};
  static const BackendSql postgres{
      "CREATE TEMP TABLE t (id integer, name varchar(20), flag boolean)", "SELECT pg_sleep(3600)",
      "SELECT g FROM generate_series(1, 2000000) g",
      // In the select list the series streams; in FROM the server would
      // build all of it first.
      "SELECT generate_series(1, 100000000) AS x, NULL AS n",
      "WITH x AS (SELECT 3 AS id, 'three' AS name) INSERT INTO t (id, name) SELECT id, name FROM x RETURNING id, name"};
  // MariaDB ends a recursion after 1000 rounds, but not a join of a million
  // rows with a million.
  static const BackendSql mariaDb{
      "CREATE TEMPORARY TABLE t (id integer, name varchar(20), flag bit(1))",
      "SELECT sum(a.seq * b.seq) FROM seq_1_to_1000000 a, seq_1_to_1000000 b",
      "SELECT seq FROM seq_1_to_2000000",
      // The driver holds a whole result before it hands out the first row:
      // rows enough that the grid is still filling when the stop comes.
      "SELECT seq AS x, NULL AS n FROM seq_1_to_3000000",
      "INSERT INTO t (id, name) SELECT 3, 'three' RETURNING id, name"};
  switch (backend) {
    case Backend::Sqlite:
      return sqlite;
    case Backend::Postgres:
      return postgres;
    case Backend::MariaDb:
      return mariaDb;
  }
  return sqlite;
}

class ResultRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { vantrel::test::UseOwnRuntimeFolder(); }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(vantrel::test::StartProgram(m_app, m_env, m_temp));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame()));
  }

  void TearDown() override {
    if (m_app) m_app->ExitInstance();
    m_app.reset();
    EXPECT_FALSE(vantrel::platform::ExecuteEvent().IsSet());
  }

  CMainFrame* Frame() const { return m_app->MainFrame(); }
  CResultView* View() const { return Frame()->ResultView(); }
  CMarkListCtrl* List() const { return View()->List(); }
  CAdoDatabase* Db() const { return Frame()->GetDatabase(); }
  std::string Log() const { return Frame()->FuncTabView()->LogText(); }
  // The log added after before, with the times taken written as T.
  std::string Since(const std::string& before) const {
    static const std::regex seconds("（[0-9]+\\.[0-9]+ 秒）");
    return std::regex_replace(Log().substr(before.size()), seconds, "（T 秒）");
  }

  // Connects the frame's session and runs setup statements on it directly.
  // False (and the test skipped) when the backend is not there.
  bool Connect(Backend backend, const std::vector<std::string>& setup = {}) {
    if (backend == Backend::Sqlite) {
      // The session opens an existing database file only.
      const std::string file = m_temp / "data.db";
      sqlite3* created = nullptr;
      EXPECT_EQ(sqlite3_open(file.c_str(), &created), SQLITE_OK);
      sqlite3_exec(created, "PRAGMA user_version = 1", nullptr, nullptr, nullptr);
      sqlite3_close(created);
      if (!Db()->ConnectAccess((m_temp / "data.db").c_str(), "Microsoft.Jet.OLEDB.4.0")) {
        ADD_FAILURE() << Db()->GetError();
        return false;
      }
    } else {
      std::string odbc;
      if (backend == Backend::MariaDb) {
        const auto server = vantrel::test::MariaDbServer::FromEnvironment();
        if (!server) return false;
        odbc = server->OdbcConnectionString();
      } else {
        const auto server = PgServer::FromEnvironment();
        if (!server) return false;
        odbc = server->OdbcConnectionString();
      }
      if (!Db()->ConnectODBC(odbc.c_str(), "", "", "")) {
        ADD_FAILURE() << Db()->GetError();
        return false;
      }
    }
    for (const std::string& sql : setup) {
      Db()->ExecSQL(sql.c_str());
      EXPECT_STREQ(Db()->GetError(), "") << sql;
    }
    return true;
  }

  // A table with a NULL, both booleans and a text of each row.
  bool ConnectWithTable(Backend backend) {
    return Connect(backend, {SqlOf(backend).createTable, "INSERT INTO t VALUES (1, 'one', 1 = 1)", "INSERT INTO t VALUES (2, NULL, 1 = 0)"});
  }

  // Sends the hint as the editor does and waits until the run is collected.
  void Execute(const std::string& sql) {
    SendExecute(sql);
    WaitIdle();
  }
  void SendExecute(const std::string& sql) { Frame()->GetDocument()->UpdateAllViews(nullptr, HINT_EXECUTE_SQL, &sql); }
  void RefreshAll() {
    Frame()->GetDocument()->UpdateAllViews(nullptr, HINT_REFRESH_ALL, nullptr);
    WaitIdle();
  }
  // Until the timer has collected the run's end.
  void WaitIdle() { vantrel::test::WaitForRun(*Frame(), 60000); }

  std::vector<std::string> Headers() const {
    std::vector<std::string> headers;
    for (int c = 0; c < List()->GetColumnCount(); ++c) headers.push_back(List()->GetHeaderText(c));
    return headers;
  }
  Grid Rows() const {
    Grid rows;
    for (int r = 0; r < List()->GetItemCount(); ++r) {
      rows.emplace_back();
      for (int c = 0; c < List()->GetColumnCount(); ++c) rows.back().push_back(List()->GetItemText(r, c));
    }
    return rows;
  }

  // Commands go to the result view as the active view: the list has the focus.
  bool Command(int id) {
    FocusList();
    return Frame()->Router()->Execute(id);
  }
  bool Enabled(int id) {
    FocusList();
    return Frame()->Router()->QueryState(id).IsEnabled();
  }
  void FocusList() {
    Frame()->activateWindow();
    List()->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(vantrel::docview::View::Containing(QApplication::focusWidget()), View());
  }

  TempFolder m_temp;
  ScopedEnvironment m_env;
  ScriptedDialogs m_dialogs;
  std::unique_ptr<CTolvaneApp> m_app;
};

TEST_F(ResultRunTest, StartsWithNoDataAndOnlyTheNotConnectedLine) {
  EXPECT_EQ(Headers(), std::vector<std::string>{"データなし"});
  EXPECT_EQ(List()->GetItemCount(), 0);
  EXPECT_FALSE(Enabled(ID_REFRESH_PANE));
  EXPECT_FALSE(Enabled(ID_EDIT_COPY));
  EXPECT_FALSE(Enabled(ID_EDIT_SELECT_ALL));

  const std::string before = Log();
  SendExecute("SELECT 1");
  RefreshAll();
  EXPECT_FALSE(View()->IsExecThreadHeld());
  EXPECT_EQ(Log().substr(before.size()), kNotConnected + kNotConnected);
  EXPECT_EQ(Headers(), std::vector<std::string>{"データなし"});
}

// A copy of a large selection is built a slice at a time while the window
// keeps handling events, and reaches the clipboard whole, once; emptying the
// grid while it is built drops it, so no partial text is ever placed.
TEST_F(ResultRunTest, LargeCopyIsBuiltInSlicesAndPlacedWhole) {
  List()->InsertColumn(0, "n");
  List()->InsertColumn(1, "text");
  constexpr int kRows = 150000;
  CMarkListModel::Batch batch;
  for (int r = 0; r < kRows; ++r) {
    batch.AddRow();
    batch.AddCell(std::to_string(r));
    batch.AddCell("行のテキスト");
  }
  List()->AppendRows(std::move(batch));
  List()->SelectAllRows();
  const std::string expected = List()->GetCopyText();

  const std::size_t placedBefore = m_dialogs.ClipboardTexts().size();
  ASSERT_TRUE(View()->OnCommand(ID_EDIT_COPY));
  QTRY_COMPARE_WITH_TIMEOUT(m_dialogs.ClipboardTexts().size(), placedBefore + 1, 30000);
  EXPECT_EQ(m_dialogs.ClipboardText(), expected);

  ASSERT_TRUE(View()->OnCommand(ID_EDIT_COPY));
  const bool placedAtOnce = m_dialogs.ClipboardTexts().size() == placedBefore + 2;
  List()->DeleteAllItems();
  QTest::qWait(300);
  EXPECT_EQ(m_dialogs.ClipboardTexts().size(), placedBefore + (placedAtOnce ? 2 : 1));
  EXPECT_EQ(m_dialogs.ClipboardText(), expected);
}

// Rows the grid holds back while they stream in are all shown by the time
// the run is complete, however long the hold.
TEST_F(ResultRunTest, ACompletedRunShowsEveryRowTheGridHeldBack) {
  ASSERT_TRUE(Connect(Backend::Sqlite));
  List()->Model()->SetRowHold(1, std::chrono::seconds(1), std::chrono::hours(1));
  constexpr int kRows = 10000;  // a few of the worker's batches
  const std::string sql = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
                          std::to_string(kRows) + ") SELECT x FROM c";
  const std::string before = Log();
  Execute(sql);
  EXPECT_EQ(Since(before), SqlLine(sql) + Done("10,000"));
  EXPECT_EQ(List()->Model()->HeldRowCount(), 0);
  ASSERT_EQ(List()->GetItemCount(), kRows);
  EXPECT_EQ(List()->GetItemText(kRows - 1, 0), std::to_string(kRows));
}

class BackendRunTest : public ResultRunTest, public ::testing::WithParamInterface<Backend> {
 protected:
  void SetUp() override {
    ResultRunTest::SetUp();
    if (HasFatalFailure()) return;
    if (!ConnectWithTable(GetParam())) GTEST_SKIP() << "no test server of this back end";
  }
};

TEST_P(BackendRunTest, QueryShowsEveryRowWithNullInGreyAndLogsCompletion) {
  const std::string sql = "SELECT id, name FROM t ORDER BY id";
  const std::string before = Log();
  Execute(sql);
  EXPECT_EQ(Since(before), SqlLine(sql) + Done("2"));
  EXPECT_EQ(Headers(), (std::vector<std::string>{"id", "name"}));
  EXPECT_EQ(Rows(), (Grid{{"1", "one"}, {"2", "(NULL)"}}));
  EXPECT_EQ(List()->GetCellMark(1, 1), 1);
  EXPECT_EQ(List()->GetCellMark(1, 0), 0);
  EXPECT_EQ(List()->GetCellMark(0, 1), 0);
  EXPECT_EQ(List()->CellTextColor(1, 1), List()->GreyTextColor());
  EXPECT_NE(List()->CellTextColor(0, 1), List()->GreyTextColor());
  // Drawing is back on and the wait cursor gone after the run.
  EXPECT_TRUE(View()->updatesEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(View()->LastSelect(), sql);
  EXPECT_TRUE(Enabled(ID_REFRESH_PANE));
}

TEST_P(BackendRunTest, QueryWithoutRecordsShowsItsHeaders) {
  const std::string sql = "SELECT id, name FROM t WHERE id < 0";
  const std::string before = Log();
  Execute(sql);
  EXPECT_EQ(Since(before), SqlLine(sql) + Done("0"));
  EXPECT_EQ(Headers(), (std::vector<std::string>{"id", "name"}));
  EXPECT_EQ(List()->GetItemCount(), 0);
  EXPECT_EQ(View()->LastSelect(), sql);
  // No row: refresh, copy and select all are off.
  EXPECT_FALSE(Enabled(ID_REFRESH_PANE));
  EXPECT_FALSE(Enabled(ID_EDIT_SELECT_ALL));
}

TEST_P(BackendRunTest, StatementWithoutRowsShowsTheLastQueryAgain) {
  const std::string query = "SELECT id, name FROM t ORDER BY id";
  Execute(query);
  const std::string update = "UPDATE t SET name = 'changed' WHERE id = 2";
  const std::string before = Log();
  Execute(update);
  EXPECT_EQ(Since(before), SqlLine(update) + Done("2"));
  EXPECT_EQ(Rows(), (Grid{{"1", "one"}, {"2", "changed"}}));
  EXPECT_EQ(View()->LastSelect(), query);
}

TEST_P(BackendRunTest, InsertBeforeAnyQueryLeavesNoColumnsButCompletes) {
  const std::string insert = "INSERT INTO t VALUES (3, 'three', NULL)";
  const std::string before = Log();
  Execute(insert);
  EXPECT_EQ(Since(before), SqlLine(insert) + Done("0"));
  EXPECT_EQ(List()->GetColumnCount(), 0);
  EXPECT_EQ(View()->LastSelect(), "");
  Execute("SELECT count(*) AS n FROM t");
  EXPECT_EQ(Rows(), (Grid{{"3"}}));
}

TEST_P(BackendRunTest, FailingStatementLogsTheSqlThenTheErrorAndNoCompletion) {
  const std::string query = "SELECT id FROM t ORDER BY id";
  Execute(query);
  const std::string bad = "SELECT nothing FROM no_such_table";
  const std::string before = Log();
  Execute(bad);
  const std::string added = Log().substr(before.size());
  ASSERT_EQ(added.rfind(SqlLine(bad), 0), 0u) << added;
  const std::string error = added.substr(SqlLine(bad).size());
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(error.find("SQLの実行が完了しました"), std::string::npos) << error;
  EXPECT_EQ(List()->GetColumnCount(), 0);
  EXPECT_EQ(View()->LastSelect(), query);
}

TEST_P(BackendRunTest, WithAndOtherUnclassifiedTextsShowRowsButAreNotRemembered) {
  const std::string query = "SELECT id FROM t ORDER BY id";
  Execute(query);
  Execute("WITH w AS (SELECT name FROM t WHERE id = 1) SELECT name FROM w");
  EXPECT_EQ(Rows(), (Grid{{"one"}}));
  EXPECT_EQ(View()->LastSelect(), query);
  // F5 runs the remembered query, not the WITH text.
  const std::string before = Log();
  ASSERT_TRUE(Enabled(ID_REFRESH_PANE));
  EXPECT_TRUE(Command(ID_REFRESH_PANE));
  WaitIdle();
  EXPECT_EQ(Since(before), SqlLine(query) + Done("2"));
  EXPECT_EQ(Rows(), (Grid{{"1"}, {"2"}}));
}

// Typed into the SQL editor and run with Ctrl+Enter: a WITH that inserts
// shows the rows it returns (PostgreSQL reads queries from a server-side
// cursor, which such a statement must not use) and logs no error. MariaDB
// has no WITH before an INSERT; its own form returns rows the same way.
TEST_P(BackendRunTest, TypedWithInsertReturningShowsItsRows) {
  CSqlEditCtrl* editor = vantrel::test::FirstSqlEditor(*Frame());
  ASSERT_NE(editor, nullptr);
  const std::string sql = SqlOf(GetParam()).insertReturning;
  vantrel::test::TypeSql(editor, sql);
  const std::string before = Log();
  vantrel::test::PressEnterAndWait(*Frame(), editor, 60000);
  EXPECT_EQ(Since(before), SqlLine(sql) + Done("1"));
  EXPECT_EQ(Headers(), (std::vector<std::string>{"id", "name"}));
  EXPECT_EQ(Rows(), (Grid{{"3", "three"}}));
  Execute("SELECT count(*) AS n FROM t");
  EXPECT_EQ(Rows(), (Grid{{"3"}}));
}

TEST_P(BackendRunTest, ColumnsOfOneNameEachShowTheirOwnValue) {
  Execute("SELECT id AS x, name AS x, id AS y FROM t ORDER BY id");
  EXPECT_EQ(Headers(), (std::vector<std::string>{"x", "x", "y"}));
  EXPECT_EQ(Rows(), (Grid{{"1", "one", "1"}, {"2", "(NULL)", "2"}}));
  EXPECT_EQ(List()->GetCellMark(1, 1), 1);
}

TEST_P(BackendRunTest, ConnectClearsTheGridAndRefreshAllRunsTheRememberedQuery) {
  const std::string query = "SELECT name FROM t WHERE id = 1";
  Execute(query);
  Frame()->GetDocument()->UpdateAllViews(nullptr, HINT_CONNECT, nullptr);
  EXPECT_EQ(Headers(), std::vector<std::string>{"データなし"});
  EXPECT_EQ(List()->GetItemCount(), 0);
  EXPECT_EQ(View()->LastSelect(), query);
  RefreshAll();
  EXPECT_EQ(Rows(), (Grid{{"one"}}));
}

TEST_P(BackendRunTest, RefreshAllWithoutRememberedQueryEmptiesTheGridSilently) {
  const std::string before = Log();
  RefreshAll();
  EXPECT_EQ(List()->GetColumnCount(), 0);
  EXPECT_EQ(Log(), before);
}

TEST_P(BackendRunTest, CopyGivesTabTerminatedFieldsOfTheSelectedRows) {
  Execute("SELECT id, name, 'z' AS k FROM t ORDER BY id");
  EXPECT_FALSE(Enabled(ID_EDIT_COPY));
  // Reached anyway, copy gives the header line alone.
  ASSERT_TRUE(View()->OnCommand(ID_EDIT_COPY));
  EXPECT_EQ(m_dialogs.ClipboardText(), "id\tname\tk\t\r\n");

  ASSERT_TRUE(Enabled(ID_EDIT_SELECT_ALL));
  EXPECT_TRUE(Command(ID_EDIT_SELECT_ALL));
  EXPECT_EQ(List()->GetSelectedCount(), 2);
  ASSERT_TRUE(Enabled(ID_EDIT_COPY));
  EXPECT_TRUE(Command(ID_EDIT_COPY));
  EXPECT_EQ(m_dialogs.ClipboardText(), "id\tname\tk\t\r\n1\tone\tz\t\r\n2\t(NULL)\tz\t\r\n");
}

TEST_P(BackendRunTest, RequestsWhileARunExistsOrIsNotCollectedAreDropped) {
  // A run that lasts until the window goes: the second request meets it.
  SendExecute(SqlOf(GetParam()).longStatement);
  QTRY_VERIFY_WITH_TIMEOUT(vantrel::platform::ExecuteEvent().IsSet(), 30000);
  const std::string before = Log();
  SendExecute("SELECT 1 AS dropped");
  EXPECT_EQ(Log(), before);
  // Closing cancels the endless run.
  m_app->ExitInstance();
  m_app.reset();
}

TEST_P(BackendRunTest, RequestAfterTheEndButBeforeCollectionIsDropped) {
  SendExecute("SELECT id FROM t");
  // Runs only the worker's calls, not the timer that collects the run.
  ASSERT_TRUE(vantrel::ui::WaitProcessingUiCalls([] { return !vantrel::platform::ExecuteEvent().IsSet(); },
                                                 std::chrono::seconds(60)));
  // The run's last log line.
  ASSERT_TRUE(vantrel::ui::WaitProcessingUiCalls([this] { return Log().find("取得行数") != std::string::npos; },
                                                 std::chrono::seconds(60)));
  ASSERT_TRUE(View()->IsExecThreadHeld());
  const std::string before = Log();
  SendExecute("SELECT 2 AS dropped");
  WaitIdle();
  EXPECT_EQ(Log(), before);
  EXPECT_EQ(Headers(), std::vector<std::string>{"id"});
}

// Closing the window while a run is in progress: the run ends, the window
// closes, nothing leaks and the event is reset (TearDown).
TEST_P(BackendRunTest, ClosingDuringALongStatementCancelsIt) {
  const std::string sql = SqlOf(GetParam()).longStatement;
  SendExecute(sql);
  QTRY_VERIFY_WITH_TIMEOUT(Log().find(SqlLine(sql)) != std::string::npos, 30000);
  QTest::qWait(50);  // the statement is under way
  EXPECT_TRUE(vantrel::platform::ExecuteEvent().IsSet());
  m_app->ExitInstance();
  m_app.reset();
}

TEST_P(BackendRunTest, ClosingWhileRowsStreamInStopsTheWorker) {
  const std::string sql = SqlOf(GetParam()).manyRows;
  SendExecute(sql);
  // Rows keep arriving while the run goes on (on PostgreSQL once the server
  // has produced the result).
  QTRY_VERIFY_WITH_TIMEOUT(List()->GetItemCount() > 0 || !View()->IsExecThreadHeld(), 120000);
  m_app->ExitInstance();
  m_app.reset();
}

// What a stop comes from: the command (menu, tool bar), or Escape in the
// result list or in an SQL editor.
enum class StopWay { Command, ListEscape, EditorEscape };

class StopTest : public BackendRunTest {
 protected:
  void Stop(StopWay way) {
    switch (way) {
      case StopWay::Command:
        ASSERT_TRUE(Enabled(ID_SQL_STOP));
        EXPECT_TRUE(Command(ID_SQL_STOP));
        break;
      case StopWay::ListEscape:
        FocusList();
        QTest::keyClick(List(), Qt::Key_Escape);
        break;
      case StopWay::EditorEscape: {
        CSqlEditCtrl* editor = Frame()->FuncTabView()->findChild<CSqlEditCtrl*>();
        ASSERT_NE(editor, nullptr);
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_Escape);
        break;
      }
    }
  }
  // A run of sql that is under way: its SQL line is logged and the stop is
  // available.
  void StartLongRun(const std::string& sql) {
    SendExecute(sql);
    QTRY_VERIFY_WITH_TIMEOUT(Log().find(SqlLine(sql)) != std::string::npos, 30000);
    QTest::qWait(50);  // the statement is under way
    ASSERT_TRUE(View()->IsRunInProgress());
  }
  // The session answers the next statement as usual.
  void ExpectUsableSession() {
    EXPECT_FALSE(Enabled(ID_SQL_STOP));
    EXPECT_FALSE(vantrel::platform::ExecuteEvent().IsSet());
    const std::string query = "SELECT id, name FROM t ORDER BY id";
    const std::string before = Log();
    Execute(query);
    EXPECT_EQ(Since(before), SqlLine(query) + Done("2"));
    EXPECT_EQ(Rows(), (Grid{{"1", "one"}, {"2", "(NULL)"}}));
  }
  std::string LongStatement() const { return SqlOf(GetParam()).longStatement; }
  // Rows that keep coming for far longer than a test runs, with a NULL in
  // the second column of each.
  std::string LongRows() const { return SqlOf(GetParam()).endlessRows; }
};

TEST_P(StopTest, StopWhileTheServerExecutesLogsTheStopAndKeepsTheSession) {
  for (StopWay way : {StopWay::Command, StopWay::ListEscape, StopWay::EditorEscape}) {
    SCOPED_TRACE(static_cast<int>(way));
    const std::string sql = LongStatement();
    const std::string before = Log();
    StartLongRun(sql);
    Stop(way);
    EXPECT_FALSE(Enabled(ID_SQL_STOP));  // off as soon as the stop is asked for
    WaitIdle();
    EXPECT_EQ(Since(before), SqlLine(sql) + kStopped);
    EXPECT_EQ(Frame()->StatusMessage(), "SQLの実行を中止しました。");
    EXPECT_TRUE(Db()->IsConnected());
    ExpectUsableSession();
  }
}

TEST_P(StopTest, StopWhileRowsStreamKeepsTheRowsShownWithTheirMarks) {
  const std::string sql = LongRows();
  const std::string before = Log();
  SendExecute(sql);
  // Rows show while the run goes on, and the progress is in the status bar.
  QTRY_VERIFY_WITH_TIMEOUT(List()->GetItemCount() > 0, 60000);
  ASSERT_TRUE(View()->IsRunInProgress());
  QTRY_VERIFY_WITH_TIMEOUT(Frame()->StatusMessage().find("行を読み込み中") != std::string::npos, 10000);
  EXPECT_EQ(List()->GetColumnCount(), 2);
  Stop(StopWay::Command);
  WaitIdle();
  const int shown = List()->GetItemCount();
  ASSERT_GT(shown, 0);
  EXPECT_EQ(List()->GetItemText(0, 0), "1");
  EXPECT_EQ(List()->GetItemText(shown - 1, 0), std::to_string(shown));
  EXPECT_EQ(List()->GetItemText(shown - 1, 1), "(NULL)");
  EXPECT_EQ(List()->GetCellMark(shown - 1, 1), 1);
  EXPECT_EQ(List()->GetCellMark(shown - 1, 0), 0);
  EXPECT_EQ(Since(before), SqlLine(sql) + kStopped);
  // A stopped query is not remembered for a refresh.
  EXPECT_EQ(View()->LastSelect(), "");
  ExpectUsableSession();
}

TEST_P(StopTest, NothingToStopWithoutARun) {
  EXPECT_FALSE(Enabled(ID_SQL_STOP));
  Execute("SELECT id FROM t");
  EXPECT_FALSE(Enabled(ID_SQL_STOP));
  const std::string before = Log();
  FocusList();
  QTest::keyClick(List(), Qt::Key_Escape);
  EXPECT_FALSE(View()->OnCommand(ID_SQL_STOP));  // the frame handles it, not the view
  EXPECT_FALSE(Frame()->Router()->Execute(ID_SQL_STOP));
  View()->CancelSqlRun();
  EXPECT_EQ(Log(), before);
  EXPECT_EQ(List()->GetItemCount(), 2);
}

TEST_P(StopTest, ClosingTheWindowRightAfterAStop) {
  StartLongRun(LongStatement());
  Stop(StopWay::Command);
  m_app->ExitInstance();
  m_app.reset();
}

INSTANTIATE_TEST_SUITE_P(Backends, StopTest, ::testing::Values(Backend::Sqlite, Backend::Postgres, Backend::MariaDb),
                         [](const ::testing::TestParamInfo<Backend>& info) { return BackendLabel(info.param); });

INSTANTIATE_TEST_SUITE_P(Backends, BackendRunTest,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres, Backend::MariaDb),
                         [](const ::testing::TestParamInfo<Backend>& info) { return BackendLabel(info.param); });

// Booleans as the SQLite provider delivers them for a boolean column.
TEST_F(ResultRunTest, BooleansShowTheirIntegerValue) {
  ASSERT_TRUE(ConnectWithTable(Backend::Sqlite));
  Execute("SELECT flag FROM t ORDER BY id");
  EXPECT_EQ(Rows(), (Grid{{"TRUE(-1)"}, {"FALSE(0)"}}));
}

}  // namespace

namespace {

// A statement that fails after its first rows were read: the rows stay, the
// error is logged after the SQL line, and there is no completion line.
TEST_F(ResultRunTest, FailureWhileReadingKeepsTheRowsAndLogsTheError) {
  ASSERT_TRUE(Connect(Backend::Sqlite));
  const std::string sql =
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20000) "
      "SELECT CASE WHEN x < 15000 THEN x ELSE abs(-9223372036854775807 - 1) END AS v FROM c";
  const std::string before = Log();
  Execute(sql);
  const std::string added = Log().substr(before.size());
  ASSERT_EQ(added.rfind(SqlLine(sql), 0), 0u) << added;
  EXPECT_NE(added.find("overflow"), std::string::npos) << added;
  EXPECT_EQ(added.find("SQLの実行が完了しました"), std::string::npos) << added;
  EXPECT_GT(List()->GetItemCount(), 0);
  EXPECT_LT(List()->GetItemCount(), 15000);
  EXPECT_EQ(List()->GetItemText(0, 0), "1");
  EXPECT_EQ(View()->LastSelect(), "");
}

}  // namespace
