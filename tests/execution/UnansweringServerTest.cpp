// A statement whose server stops answering: the PostgreSQL backend that runs
// it is stopped by a signal. Closing, disconnecting, connecting elsewhere,
// the user's stop and the statement time limit must all get the program going
// again while the backend is still stopped; the run is given up with its
// connection. A stop keeps the rows shown before the server froze.

#include <signal.h>
#include <sqlite3.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "app/connection/ConnectionCommands.h"
#include "app/execution/MarkListCtrl.h"
#include "app/execution/ResultView.h"
#include "app/shell/Hints.h"
#include "app/shell/TolvaneDoc.h"
#include "app/shell/WorkerThread.h"
#include "db/AdoDatabase.h"
#include "db/ado/Recordset.h"
#include "platform/core/ExecuteEvent.h"
#include "tests/frame/FrameTestSupport.h"
#include "tests/support/ReadFile.h"

namespace {

using vantrel::test::FileLogin;
using vantrel::test::FrameTest;
using vantrel::test::OdbcLogin;
using vantrel::test::ReadFile;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

// The statement that hangs; its text, unique to this test process, finds its
// backend in pg_stat_activity.
const std::string kSleep = "SELECT pg_sleep(3600) AS unanswered_" + std::to_string(getpid());

const std::string kGivenUp = "サーバーが応答しないため、実行中のSQLを打ち切って接続を切断しました。";

// State letter of a process from /proc (T: stopped), or 0 when it is gone.
char ProcessState(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

class UnansweringServerTest;

struct Case {
  const char* name;
  // What the user does while the server does not answer; then what must hold.
  std::function<void(UnansweringServerTest&)> act;
  std::function<void(UnansweringServerTest&)> check;
  // The server stops in the middle of a result whose first rows are shown,
  // rather than before the statement answers.
  bool rowsFirst = false;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class UnansweringServerTest : public FrameTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    if (Env("VANTREL_PG_ODBC").empty()) GTEST_SKIP() << "no test PostgreSQL (scripts/pg-test-server)";
  }

  void TearDown() override {
    // A cancel does not reach a fetch that waits on the server; ending the
    // backend lets the given-up worker return now rather than at its
    // statement's time-out.
    if (m_backend > 0 && m_rowsShown > 0) kill(m_backend, SIGTERM);
    if (m_backend > 0) kill(m_backend, SIGCONT);
    FrameTest::TearDown();
    // Running again, the backend takes the pending cancel; the given-up
    // worker returns and frees its session on its own thread.
    EXPECT_TRUE(CWorkerThread::WaitForAbandoned(std::chrono::seconds(60)));
  }

  // Starts the statement and stops the backend that runs it.
  void RunAndStopTheServer() {
    const std::string server = "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + Env("VANTREL_PG_PORT");
    ASSERT_TRUE(Connect(OdbcLogin(server, Env("VANTREL_PG_USER"), Env("VANTREL_PG_PASSWORD"), Env("VANTREL_PG_DB"))));
    ASSERT_TRUE(Frame().GetDatabase()->IsConnected()) << Log();
    Frame().GetDocument()->UpdateAllViews(nullptr, HINT_EXECUTE_SQL, &kSleep);

    CAdoDatabase watcher;
    ASSERT_TRUE(watcher.ConnectODBC(Env("VANTREL_PG_ODBC").c_str(), "", "", "")) << watcher.GetError();
    // The driver may wrap the statement in a cursor declaration.
    const std::string find = "SELECT pid FROM pg_stat_activity WHERE state = 'active' AND pid <> pg_backend_pid() "
                             "AND position('" + kSleep + "' in query) > 0";
    ASSERT_TRUE(WaitFor([&] {
      RecordsetPtr rows = watcher.ExecSQL(find.c_str());
      if (!rows || rows->IsEOF()) return false;
      m_backend = static_cast<pid_t>(rows->ValueAt(0).AsInt64());
      return true;
    }));
    ASSERT_EQ(kill(m_backend, SIGSTOP), 0);
    ASSERT_TRUE(WaitFor([this] { return ProcessState(m_backend) == 'T'; }));
    watcher.Close();
  }

  // Starts a query whose rows stop coming after the first blocks, waits
  // until its first rows are shown, and stops the backend that runs it.
  void ShowRowsAndStopTheServer() {
    const std::string server = "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + Env("VANTREL_PG_PORT");
    ASSERT_TRUE(Connect(OdbcLogin(server, Env("VANTREL_PG_USER"), Env("VANTREL_PG_PASSWORD"), Env("VANTREL_PG_DB"))));
    {
      RecordsetPtr pid = Frame().GetDatabase()->ExecSQL("select pg_backend_pid()");
      ASSERT_NE(pid, nullptr) << Frame().GetDatabase()->GetError();
      m_backend = static_cast<pid_t>(pid->ValueAt(0).AsInt64());
    }
    // The driver fetches far fewer rows at once than come before the sleep.
    const std::string sql =
        "SELECT g, CASE WHEN g > 50000 THEN pg_sleep(3600)::text END AS s FROM generate_series(1, 60000) g";
    Frame().GetDocument()->UpdateAllViews(nullptr, HINT_EXECUTE_SQL, &sql);

    CAdoDatabase watcher;
    ASSERT_TRUE(watcher.ConnectODBC(Env("VANTREL_PG_ODBC").c_str(), "", "", "")) << watcher.GetError();
    const std::string sleeping =
        "SELECT 1 FROM pg_stat_activity WHERE pid = " + std::to_string(m_backend) + " AND wait_event = 'PgSleep'";
    ASSERT_TRUE(WaitFor([&] {
      RecordsetPtr rows = watcher.ExecSQL(sleeping.c_str());
      return rows && !rows->IsEOF();
    }));
    ASSERT_EQ(kill(m_backend, SIGSTOP), 0);
    ASSERT_TRUE(WaitFor([this] { return ProcessState(m_backend) == 'T'; }));
    watcher.Close();
    // Rows already on their way to the list are in.
    QTest::qWait(100);
    m_rowsShown = Frame().ResultView()->List()->GetItemCount();
    ASSERT_GT(m_rowsShown, 0);
  }

 public:
  bool ServerStillStopped() const { return ProcessState(m_backend) == 'T'; }
  int RowsShown() const { return m_rowsShown; }
  // For the cases.
  using FrameTest::AnswerLogin;
  using FrameTest::Base;
  using FrameTest::Close;
  using FrameTest::Connect;
  using FrameTest::Exit;
  using FrameTest::Frame;
  using FrameTest::Log;
  using FrameTest::Run;
  using FrameTest::WaitFor;

 private:
  pid_t m_backend = 0;
  int m_rowsShown = 0;
};

// The program is free again and disconnected; the run left nothing behind.
void ExpectDisconnectedAndFree(UnansweringServerTest& t) {
  CMainFrame& frame = t.Frame();
  EXPECT_FALSE(frame.GetDatabase()->IsConnected());
  EXPECT_EQ(frame.GetDocument()->GetTitle(), "切断");
  EXPECT_FALSE(frame.ResultView()->IsExecThreadHeld());
  EXPECT_FALSE(vantrel::platform::ExecuteEvent().IsSet());
  EXPECT_TRUE(frame.ResultView()->updatesEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(t.Log().find("SQLの実行が完了しました"), std::string::npos);
}

// The user stops the unanswered run and the program gives it up.
void StopAsTheUser(UnansweringServerTest& t) {
  CMainFrame& frame = t.Frame();
  EXPECT_TRUE(t.Run(ID_SQL_STOP));
  EXPECT_TRUE(UnansweringServerTest::WaitFor([&] { return !frame.ResultView()->IsExecThreadHeld(); }));
}

void ExpectStoppedUnanswered(UnansweringServerTest& t) {
  ExpectDisconnectedAndFree(t);
  EXPECT_NE(t.Log().find(CResultView::kStopUnansweredText), std::string::npos) << t.Log();
}

const Case kCases[] = {
    {"Close",
     [](UnansweringServerTest& t) {
       EXPECT_TRUE(t.Frame().AddHistory("select 'kept'"));
       t.Close();
       t.Exit();
     },
     [](UnansweringServerTest& t) {
       EXPECT_EQ(ReadFile(t.Base() + "SQLHistory.dat"), "select 'kept'\r\n");
       const std::string ini = ReadFile(t.Base() + "Vantrel.ini");
       EXPECT_NE(ini.find("SERVER=\r\n"), std::string::npos) << ini;
       EXPECT_NE(ini.find("USER=\r\n"), std::string::npos) << ini;
     }},
    {"Disconnect",
     [](UnansweringServerTest& t) { EXPECT_TRUE(t.Run(ID_FILE_DISCONNECT)); },
     [](UnansweringServerTest& t) {
       ExpectDisconnectedAndFree(t);
       const std::string log = t.Log();
       EXPECT_NE(log.find(kGivenUp + "\r\n切断しました。\r\n"), std::string::npos) << log;
     }},
    {"ConnectElsewhere",
     [](UnansweringServerTest& t) {
       const std::string file = t.Base() + "other.db";
       sqlite3* db = nullptr;
       ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
       sqlite3_exec(db, "create table t (x integer); insert into t values (7);", nullptr, nullptr, nullptr);
       sqlite3_close(db);
       // The connect command is offered only while disconnected; the
       // procedure itself replaces a connection.
       t.AnswerLogin(FileLogin(file));
       EXPECT_TRUE(t.Frame().Connection().ConnectDatabase());
     },
     [](UnansweringServerTest& t) {
       CMainFrame& frame = t.Frame();
       EXPECT_EQ(frame.GetDocument()->GetTitle(), t.Base() + "other.db");
       EXPECT_NE(t.Log().find(kGivenUp + "\r\n接続が完了しました\r\n"), std::string::npos) << t.Log();
       // The new session runs statements at once.
       const std::string sql = "select x from t";
       frame.GetDocument()->UpdateAllViews(nullptr, HINT_EXECUTE_SQL, &sql);
       ASSERT_TRUE(UnansweringServerTest::WaitFor([&] { return !frame.ResultView()->IsExecThreadHeld(); }));
       EXPECT_EQ(frame.ResultView()->List()->GetItemText(0, 0), "7");
     }},
    {"StatementTimeLimit",
     [](UnansweringServerTest& t) {
       CMainFrame& frame = t.Frame();
       frame.ResultView()->SetStatementTimeLimit(std::chrono::milliseconds(200));
       EXPECT_TRUE(UnansweringServerTest::WaitFor([&] { return !frame.ResultView()->IsExecThreadHeld(); }));
     },
     [](UnansweringServerTest& t) {
       ExpectDisconnectedAndFree(t);
       EXPECT_NE(t.Log().find(CResultView::kTimedOutText), std::string::npos) << t.Log();
     }},
    {"UserStop", StopAsTheUser, ExpectStoppedUnanswered},
    {"UserStopKeepsTheRowsShown", StopAsTheUser,
     [](UnansweringServerTest& t) {
       ExpectStoppedUnanswered(t);
       // The session went; the rows of the stopped run did not.
       CMarkListCtrl* list = t.Frame().ResultView()->List();
       EXPECT_EQ(list->GetItemCount(), t.RowsShown());
       ASSERT_EQ(list->GetColumnCount(), 2);
       EXPECT_EQ(list->GetHeaderText(0), "g");
       EXPECT_EQ(list->GetItemText(0, 0), "1");
     },
     true},
};

TEST_P(UnansweringServerTest, TheProgramGoesOnWhileTheServerIsStopped) {
  Start();
  if (GetParam().rowsFirst) {
    ShowRowsAndStopTheServer();
  } else {
    RunAndStopTheServer();
  }
  if (HasFatalFailure()) return;
  // The time limit case shortens the limit only now: connecting and
  // finding the backend must not be cut short.
  GetParam().act(*this);
  // Nothing waited for the server: it is still stopped.
  EXPECT_TRUE(ServerStillStopped());
  GetParam().check(*this);
}

INSTANTIATE_TEST_SUITE_P(Ways, UnansweringServerTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
