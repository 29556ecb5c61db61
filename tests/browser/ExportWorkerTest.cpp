// The table export on its worker, through the tree's commands in the real
// window: the window keeps serving events and holds the session back from
// everything else meanwhile; the stop command, Escape and a close end it
// with the target as it was; a failure is reported and leaves nothing.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>

#include <QTimer>

#include "app/shell/CommandIds.h"
#include "app/shell/WorkerThread.h"
#include "controls/ProgressStatusBar.h"
#include "db/AdoDatabase.h"
#include "db/ado/Recordset.h"
#include "platform/docview/CommandRouter.h"
#include "platform/docview/CommandState.h"
#include "tests/browser/BrowserTestSupport.h"
#include "tests/support/ReadFile.h"
#include "tests/support/db/Backend.h"

namespace {

using vantrel::test::Backend;
using vantrel::test::BackendName;
using vantrel::test::ReadFile;
namespace fs = std::filesystem;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

// Rows enough that an export is still under way while the test looks at it.
constexpr long kBigRows = 1000000;
constexpr const char* kStoppedText = "エクスポートを中止しました。\r\n";

class ExportWorkerTest : public vantrel::test::BrowserTest, public ::testing::WithParamInterface<Backend> {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    if (GetParam() == Backend::Postgres && Env("VANTREL_PG_PORT").empty()) {
      GTEST_SKIP() << "no test PostgreSQL (scripts/pg-test-server)";
    }
    if (GetParam() == Backend::MariaDb && Env("VANTREL_MARIADB_PORT").empty()) {
      GTEST_SKIP() << "no test MariaDB (scripts/mariadb-test-server)";
    }
    fs::create_directories(m_temp / "out");
  }
  void TearDown() override {
    BrowserTest::TearDown();
    if (m_dropTable.empty()) return;
    // On a session of its own: the window's may be gone with the window.
    CAdoDatabase db;
    db.Create();
    const std::string odbc = Env(GetParam() == Backend::MariaDb ? "VANTREL_TEST_MARIADB" : "VANTREL_PG_ODBC");
    if (db.ConnectODBC(odbc.c_str(), "", "", "") == 1) db.ExecSQL(m_dropTable.c_str());
  }

  // Starts the program, connects to the backend and selects a table of
  // kBigRows rows in the tree.
  void StartOnBigTable() {
    StartWithRecorder();
    std::string table = "big";
    if (GetParam() == Backend::Postgres || GetParam() == Backend::MariaDb) {
      table = "export_big_" + std::to_string(std::random_device{}() % 1000000);
      m_dropTable = "drop table if exists " + table;
      std::string create;
      if (GetParam() == Backend::Postgres) {
        ASSERT_TRUE(Connect(vantrel::test::OdbcLogin(
            "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + Env("VANTREL_PG_PORT"), Env("VANTREL_PG_USER"),
            Env("VANTREL_PG_PASSWORD"), Env("VANTREL_PG_DB"))));
        create = "create table " + table + " as select i as id, 'row ' || i as text from generate_series(1, " +
                 std::to_string(kBigRows) + ") i";
      } else {
        ASSERT_TRUE(Connect(vantrel::test::OdbcLogin(
            "Driver={MariaDB Unicode};Server=127.0.0.1;Port=" + Env("VANTREL_MARIADB_PORT"),
            Env("VANTREL_MARIADB_USER"), Env("VANTREL_MARIADB_PASSWORD"), Env("VANTREL_MARIADB_DB"))));
        create = "create table " + table + " as select seq as id, concat('row ', seq) as text from seq_1_to_" +
                 std::to_string(kBigRows);
      }
      RecordsetPtr ignored = Frame().GetDatabase()->ExecSQL(create.c_str());
      ASSERT_STREQ(Frame().GetDatabase()->GetError(), "");
      FocusTree();
      ASSERT_TRUE(Run(ID_REFRESH_PANE));
    } else {
      const std::string file = m_temp / "big.db";
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
      const std::string sql = "create table big (id integer, text text);"
                              "with recursive c(i) as (select 1 union all select i + 1 from c where i < " +
                              std::to_string(kBigRows) + ") insert into big select i, 'row ' || i from c;";
      ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(db);
      if (GetParam() == Backend::SqliteFile) {
        ASSERT_TRUE(Connect(vantrel::test::FileLogin(file)));
      } else {
        ASSERT_TRUE(Connect(vantrel::test::OdbcLogin("Driver={SQLite3};Database=" + file, "", "", "")));
      }
    }
    QTreeWidgetItem* item = Find(View().TablesRoot(), table);
    ASSERT_NE(item, nullptr) << table;
    FocusTree();
    Tree().setCurrentItem(item);
  }

  // Starts the CSV export of the selected table to path; it is running then.
  void StartExport(const std::string& path) {
    m_dialogs.AnswerFile(path);
    ASSERT_TRUE(Run(ID_EXPORT_CSV));
    ASSERT_TRUE(View().IsExportRunning());
  }

  // Waits until the status bar shows rows written: the export is mid-way.
  bool WaitForRowsWritten() {
    const std::string start = "エクスポートしています... ";
    return WaitFor([&] {
      const std::string status = Frame().StatusMessage();
      return status.rfind(start, 0) == 0 && status != start + "0 行";
    });
  }

  // The names in the export folder: no temporary may stay behind.
  std::set<std::string> OutFolder() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_temp / "out")) names.insert(entry.path().filename().string());
    return names;
  }

  bool ViewAllows(int id) {
    vantrel::docview::CommandState state(id);
    View().OnUpdateCommand(state);
    return state.IsEnabled();
  }

  QProgressBar* Progress() { return qobject_cast<CProgressStatusBar*>(Frame().statusBar())->GetProgressBar(); }

  std::string m_dropTable;
};

TEST_P(ExportWorkerTest, WindowServesEventsWhileTheSessionIsHeldAndAStopLeavesTheTargetAsItWas) {
  StartOnBigTable();
  const std::string target = m_temp / "out/big.csv";
  std::ofstream(target) << "old content";
  const std::size_t choosers = m_dialogs.FileChoosers().size();
  const std::size_t shown = MessageTexts().size();
  StartExport(target);

  bool served = false;
  bool runningWhenServed = false;
  QTimer::singleShot(0, [&] {
    served = true;
    runningWhenServed = View().IsExportRunning();
  });
  ASSERT_TRUE(WaitFor([&] { return served; }));
  EXPECT_TRUE(runningWhenServed);
  ASSERT_TRUE(WaitForRowsWritten()) << Frame().StatusMessage();
  EXPECT_TRUE(Progress()->isVisible());

  // Everything else that would use the session waits.
  EXPECT_TRUE(Frame().IsBusy());
  EXPECT_TRUE(Available(ID_SQL_STOP));
  EXPECT_FALSE(Available(ID_FILE_DISCONNECT));
  EXPECT_FALSE(ViewAllows(ID_REFRESH_PANE));
  EXPECT_FALSE(ViewAllows(ID_EXPORT_CSV));
  EXPECT_FALSE(ViewAllows(ID_EXPORT_HTML));
  EXPECT_FALSE(Tree().isEnabled());
  View().ExportTable(ExportFormat::Html);
  EXPECT_EQ(m_dialogs.FileChoosers().size(), choosers + 1);  // no second export
  const std::string run = "select 1";
  Frame().GetDocument()->UpdateAllViews(nullptr, HINT_EXECUTE_SQL, &run);
  EXPECT_FALSE(Frame().ResultView()->IsExecThreadHeld());  // no run beside it

  ASSERT_TRUE(Run(ID_SQL_STOP));
  ASSERT_TRUE(WaitExportEnd());
  EXPECT_EQ(ReadFile(target), "old content");
  EXPECT_EQ(OutFolder(), std::set<std::string>{"big.csv"});
  EXPECT_NE(Log().find(kStoppedText), std::string::npos);
  EXPECT_EQ(MessageTexts().size(), shown);  // a stop shows no message
  EXPECT_FALSE(Progress()->isVisible());
  EXPECT_EQ(Frame().StatusMessage(), "エクスポートを中止しました。");

  // The session is free again.
  EXPECT_FALSE(Frame().IsBusy());
  EXPECT_FALSE(Available(ID_SQL_STOP));
  EXPECT_TRUE(Available(ID_FILE_DISCONNECT));
  EXPECT_TRUE(ViewAllows(ID_REFRESH_PANE));
  EXPECT_TRUE(ViewAllows(ID_EXPORT_CSV));
  EXPECT_TRUE(Tree().isEnabled());
  Frame().GetDocument()->UpdateAllViews(nullptr, HINT_EXECUTE_SQL, &run);
  ASSERT_TRUE(WaitRunEnd());
  EXPECT_EQ(Frame().ResultView()->List()->GetItemCount(), 1);
}

TEST_P(ExportWorkerTest, EscapeStopsTheExportAndNoTargetAppears) {
  StartOnBigTable();
  const std::string target = m_temp / "out/new.csv";
  StartExport(target);
  ASSERT_TRUE(WaitForRowsWritten());
  // The tree had the focus and is locked now: Escape reaches whatever has it.
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus != nullptr ? focus : &Frame(), Qt::Key_Escape);
  ASSERT_TRUE(WaitExportEnd());
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(OutFolder().empty());
  EXPECT_NE(Log().find(kStoppedText), std::string::npos);

  // The focus is back in the tree: the tree's commands reach it again.
  EXPECT_TRUE(Tree().hasFocus());
  EXPECT_TRUE(Available(ID_EXPORT_CSV));
}

TEST_P(ExportWorkerTest, ClosingTheWindowStopsTheExport) {
  StartOnBigTable();
  const std::string target = m_temp / "out/big.csv";
  std::ofstream(target) << "old content";
  StartExport(target);
  ASSERT_TRUE(WaitForRowsWritten());
  Close();
  EXPECT_EQ(ReadFile(target), "old content");
  EXPECT_EQ(OutFolder(), std::set<std::string>{"big.csv"});
}

INSTANTIATE_TEST_SUITE_P(Backends, ExportWorkerTest, vantrel::test::AllBackends(), BackendName);

// A server that stops answering in the middle of an export: the stop gives
// up the worker with its session after a short wait, and the worker, once its
// server answers again, takes its temporary file with it.
class HaltedServerExportTest : public ExportWorkerTest {};

TEST_P(HaltedServerExportTest, AStopTheServerNoLongerAnswersGivesTheSessionUp) {
  StartOnBigTable();
  RecordsetPtr pidRow = Frame().GetDatabase()->ExecSQL("select pg_backend_pid()");
  ASSERT_TRUE(pidRow && !pidRow->IsEOF());
  const pid_t backend = static_cast<pid_t>(pidRow->ValueAt(0).AsInt64());
  pidRow.reset();
  const std::string target = m_temp / "out/big.csv";
  std::ofstream(target) << "old content";
  StartExport(target);
  ASSERT_TRUE(WaitForRowsWritten());

  struct Halt {
    pid_t pid;
    ~Halt() { kill(pid, SIGCONT); }
  } halt{backend};
  ASSERT_EQ(kill(backend, SIGSTOP), 0);
  QTest::qWait(300);  // what was fetched is written; the worker waits on the server
  ASSERT_TRUE(Run(ID_SQL_STOP));
  ASSERT_TRUE(WaitExportEnd());
  EXPECT_NE(Log().find("エクスポートを中止しましたが、サーバーが応答しないため接続を切断しました。\r\n"), std::string::npos);
  EXPECT_FALSE(Frame().GetDatabase()->IsConnected());
  EXPECT_EQ(Frame().GetDocument()->GetTitle(), "切断");
  EXPECT_FALSE(Frame().IsBusy());
  EXPECT_TRUE(Available(ID_FILE_CONNECT));
  EXPECT_EQ(ReadFile(target), "old content");

  kill(backend, SIGCONT);
  EXPECT_TRUE(CWorkerThread::WaitForAbandoned(std::chrono::seconds(30)));
  EXPECT_EQ(ReadFile(target), "old content");
  EXPECT_EQ(OutFolder(), std::set<std::string>{"big.csv"});
}

INSTANTIATE_TEST_SUITE_P(Backends, HaltedServerExportTest, ::testing::Values(Backend::Postgres), BackendName);

class ExportFailureTest : public vantrel::test::BrowserTest {};

TEST_F(ExportFailureTest, AFailedWriteIsReportedAndLeavesNothingBehind) {
  StartWithRecorder();
  ASSERT_TRUE(Connect(vantrel::test::FileLogin(MakeAwkwardDatabase())));
  const fs::path folder = m_temp / "out";
  fs::create_directories(folder / "taken.csv");  // a folder where the file goes
  std::ofstream(folder / "file") << "x";
  fs::create_directories(folder / "locked");
  fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  struct Case {
    std::string path;
    const char* reason;
  };
  std::vector<Case> cases = {
      {(folder / "taken.csv").string(), "Is a directory"},
      {(folder / "file/x.csv").string(), "Not a directory"},
  };
  // The superuser writes into a read-only folder all the same.
  if (geteuid() != 0) cases.push_back({(folder / "locked/x.csv").string(), "Permission denied"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FocusTree();
    Tree().setCurrentItem(Find(View().TablesRoot(), "plain"));
    const std::size_t shown = MessageTexts().size();
    m_dialogs.AnswerFile(c.path);
    ASSERT_TRUE(Run(ID_EXPORT_CSV));
    ASSERT_TRUE(WaitExportEnd());
    ASSERT_EQ(MessageTexts().size(), shown + 1);
    EXPECT_EQ(MessageTexts().back(), c.path + " の書き込みに失敗しました\n" + c.reason);
    EXPECT_NE(Log().find(c.path + " の書き込みに失敗しました : " + c.reason + "\r\n"), std::string::npos);
    EXPECT_FALSE(Frame().IsBusy());
  }
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.insert(fs::relative(entry.path(), folder).string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"file", "locked", "taken.csv"}));
  fs::permissions(folder / "locked", fs::perms::owner_all);
}

}  // namespace
