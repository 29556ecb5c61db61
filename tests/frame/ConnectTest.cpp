/*
 * Drives the main frame through its login dialog against SQLite files and, when a test PostgreSQL
 * server is given in the environment, through ODBC. The tests check what a connect, a repeated
 * connect, a failed connect, a cancel and a disconnect leave behind: the document title, the log,
 * the settings, the available commands and the files under the temporary directory.
 * ExpectNoPasswordInTheClear gathers the log, message texts and every file there and searches them
 * for the password, so it is called after Close and Exit, once settings are written. PgConnectTest
 * skips itself when no server port is set.
 */
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QComboBox>

#include "app/connection/ConnectionCommands.h"
#include "app/connection/DbSelectBar.h"
#include "app/execution/MarkListCtrl.h"
#include "app/execution/ResultView.h"
#include "app/shell/TolvaneDoc.h"
#include "app/shell/Hints.h"
#include "db/AdoDatabase.h"
#include "platform/core/ExecuteEvent.h"
#include "db/ado/Recordset.h"
#include "platform/core/TextCodec.h"
#include "tests/frame/FrameTestSupport.h"
#include "tests/support/ReadFile.h"

namespace {

using vantrel::test::ReadFile;

using vantrel::test::FrameTest;
using vantrel::test::FileLogin;
using vantrel::test::OdbcLogin;

// Distinctive enough that any occurrence in the log, the messages or a file can be taken as a
// leak.
constexpr const char* kPassword = "Pw-Secret-7;x";

// An unset variable gives an empty string, which the PostgreSQL tests take as no server.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

class ConnectTest : public FrameTest {
 protected:
  // A small database file with a Japanese table.
  std::string MakeSample() {
    const std::string path = m_temp / "サンプル.db";
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "create table 顧客 (id integer primary key, 名前 text);"
                           "insert into 顧客 values (1, '山田'), (2, null);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    return path;
  }

  // Another database file, with one row in 顧客.
  std::string MakeSample2() {
    const std::string path = m_temp / "other.db";
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The if-not-exists and or-ignore forms leave the file with one row even if it already exists;
    // the result is not checked.
    sqlite3_exec(db, "create table if not exists 顧客 (id integer primary key); insert or ignore into 顧客 values (1);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
  }

  std::string Query(const char* sql) {
    RecordsetPtr rows = Frame().GetDatabase()->ExecSQL(sql);
    if (!rows || rows->IsEOF()) return "<none>";
    return rows->ValueAt(0).ToString();
  }

  // Every place a password could leak to in the clear.
  void ExpectNoPasswordInTheClear() {
    // Log() is read only while the app and its main frame exist; otherwise the search covers
    // messages and files.
    std::string everything = m_app != nullptr && m_app->MainFrame() != nullptr ? Log() : "";
    for (const std::string& text : MessageTexts()) everything += text;
    // Every regular file under the temporary directory is read whole, whatever its kind.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_temp.Path())) {
      if (entry.is_regular_file()) everything += ReadFile(entry.path().string());
    }
    EXPECT_EQ(everything.find(kPassword), std::string::npos);
  }
};

TEST_F(ConnectTest, DatabaseFileThroughTheLoginDialog) {
  const std::string file = MakeSample();
  CMainFrame& frame = Start();
  EXPECT_TRUE(Connect(FileLogin(file, kPassword)));

  EXPECT_EQ(frame.GetDocument()->GetTitle(), file);
  EXPECT_EQ(frame.windowTitle().toStdString(), file + " - Vantrel");
  EXPECT_EQ(Log(), "接続が完了しました\r\n");
  EXPECT_EQ(frame.StatusMessage(), "接続が完了しました");
  EXPECT_EQ(m_app->Settings().m_database, file);
  EXPECT_EQ(Query("select 名前 from 顧客 where id = 1"), "山田");
  EXPECT_FALSE(Available(ID_FILE_CONNECT));
  EXPECT_TRUE(Available(ID_FILE_DISCONNECT));
  // A file is not SQL Server: no refresh-all, no selector.
  EXPECT_FALSE(Available(ID_VIEW_REFRESH_ALL));
  EXPECT_FALSE(Available(IDC_DBSELECT_SELECT));
  EXPECT_FALSE(frame.DbSelectBar()->Control(IDC_DBSELECT_LIST)->isEnabled());
  // The new name is remembered for the next login.
  EXPECT_NE(vantrel::codec::DecodeFileText(ReadFile(Base() + "DBList.dat")).find(file + "\r\n"), std::string::npos);

  // Connecting again to the same place with another password does nothing.
  AnswerLogin(FileLogin(file, "other"));
  // Same place with a new password: the session is kept, nothing is logged and the saved password
  // stays the first one.
  EXPECT_TRUE(frame.Connection().ConnectDatabase());
  EXPECT_EQ(Log(), "接続が完了しました\r\n");
  EXPECT_EQ(m_app->Settings().m_password, kPassword);

  EXPECT_TRUE(Run(ID_FILE_DISCONNECT));
  EXPECT_EQ(frame.GetDocument()->GetTitle(), "切断");
  EXPECT_EQ(Log(), "接続が完了しました\r\n切断しました。\r\n");
  // A disconnect empties all four connection fields of the settings.
  EXPECT_EQ(m_app->Settings().m_database, "");
  EXPECT_EQ(m_app->Settings().m_server, "");
  EXPECT_EQ(m_app->Settings().m_user, "");
  EXPECT_EQ(m_app->Settings().m_password, "");
  EXPECT_EQ(frame.ResultView()->List()->GetHeaderText(0), "データなし");
  EXPECT_TRUE(Available(ID_FILE_CONNECT));
  Close();
  Exit();
  ExpectNoPasswordInTheClear();
}

TEST_F(ConnectTest, TheSampleDatabaseOfTheRunScript) {
  const std::string sample = m_temp / "sample.db";
  // The script path is fixed at compile time from VANTREL_SOURCE_DIR; single quotes keep each path
  // one argument for the shell.
  const std::string command = "'" VANTREL_SOURCE_DIR "/scripts/sample-db' '" + sample + "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  CMainFrame& frame = Start();
  EXPECT_TRUE(Connect(FileLogin(sample)));
  EXPECT_EQ(frame.GetDocument()->GetTitle(), sample);
  EXPECT_EQ(Query("select count(*) from 顧客"), "7");
  EXPECT_NE(Query("select count(*) from 注文一覧"), "<none>");
  EXPECT_NE(Query("select count(*) from 顧客 where 備考 is null"), "0");
}

TEST_F(ConnectTest, DisconnectAndReconnectEndARunInProgress) {
  const std::string file = MakeSample();
  CMainFrame& frame = Start();
  // A query that would run for hours: each way of replacing the session must end it.
  const std::string endless =
      "select x from (with recursive c(x) as (select 1 union all select x + 1 from c where x < 1000000000000) "
      "select x from c) where x < 0";
  // A way that left the frame disconnected gets a fresh connection to the first file; connect
  // elsewhere ends on the other file, whose one row is counted at the end.
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"disconnect", [&] { EXPECT_TRUE(Run(ID_FILE_DISCONNECT)); }},
      {"connect elsewhere", [&] {
         AnswerLogin(FileLogin(MakeSample2()));
         EXPECT_TRUE(frame.Connection().ConnectDatabase());
       }},
  };
  for (const auto& [name, replace] : ways) {
    SCOPED_TRACE(name);
    if (!frame.GetDatabase()->IsConnected()) {
      EXPECT_TRUE(Connect(FileLogin(file)));
    }
    // The recursion runs toward 10^12 while the outer filter never matches, so the run stays busy;
    // the execute event is set while it runs.
    frame.GetDocument()->UpdateAllViews(nullptr, HINT_EXECUTE_SQL, &endless);
    ASSERT_TRUE(WaitFor([] { return vantrel::platform::ExecuteEvent().IsSet(); }));
    replace();
    // The event clears only once the run has ended, and no completion line may be logged for it.
    EXPECT_TRUE(WaitFor([] { return !vantrel::platform::ExecuteEvent().IsSet(); }));
    EXPECT_EQ(Log().find("SQLの実行が完了しました"), std::string::npos);
  }
  EXPECT_TRUE(frame.GetDatabase()->IsConnected());
  EXPECT_EQ(Query("select count(*) from 顧客"), "1");
}

TEST_F(ConnectTest, FailedConnectLogsTheErrorAndKeepsTheTitle) {
  CMainFrame& frame = Start();
  const std::string missing = m_temp / "missing.db";
  EXPECT_TRUE(Connect(FileLogin(missing, kPassword, "someone")));
  EXPECT_EQ(frame.GetDocument()->GetTitle(), "切断");
  EXPECT_FALSE(Log().empty());
  EXPECT_EQ(Log().find("接続が完了しました"), std::string::npos);
  // A plain sqlite3_open would create the file; the failed connect must not.
  EXPECT_FALSE(std::filesystem::exists(missing));
  // The attempt's values stay for the next login.
  EXPECT_EQ(m_app->Settings().m_database, missing);
  EXPECT_EQ(m_app->Settings().m_user, "someone");
  EXPECT_TRUE(Available(ID_FILE_CONNECT));
  Close();
  Exit();
  // Saved protected, offered again at the next start.
  EXPECT_NE(ReadFile(Base() + "Vantrel.ini").find("PASS=ENC1:"), std::string::npos);
  ExpectNoPasswordInTheClear();
}

TEST_F(ConnectTest, ClosingWhileConnectedEmptiesAndSavesTheConnectionFields) {
  const std::string file = MakeSample();
  Start();
  EXPECT_TRUE(Connect(FileLogin(file, kPassword)));
  Close();
  Exit();
  const std::string ini = ReadFile(Base() + "Vantrel.ini");
  // Each field must be present and empty in the saved ini after closing while connected.
  for (const char* line : {"USER=\r\n", "PASS=\r\n", "DB=\r\n", "SERVER=\r\n"}) {
    EXPECT_NE(ini.find(line), std::string::npos) << line << "\n" << ini;
  }
  ExpectNoPasswordInTheClear();
}

TEST_F(ConnectTest, CancelledLoginChangesNothing) {
  CMainFrame& frame = Start();
  // An empty login with cancel set; m_loginSeen shows the dialog was really shown.
  AnswerLogin({}, /*cancel=*/true);
  EXPECT_TRUE(Run(ID_FILE_CONNECT));
  EXPECT_TRUE(m_loginSeen);
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(frame.GetDocument()->GetTitle(), "切断");
  // (local) is the server value before any login, unchanged by the cancel.
  EXPECT_EQ(m_app->Settings().m_server, "(local)");
  EXPECT_FALSE(frame.DbSelectBar()->Control(IDC_DBSELECT_REFRESH)->isEnabled());
}

class PgConnectTest : public ConnectTest {
 protected:
  // The server as a connection string without credentials: those come from
  // the dialog's user and password.
  static std::string DsnLess() { return "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + Env("VANTREL_PG_PORT"); }

  void SetUp() override {
    ConnectTest::SetUp();
    if (Env("VANTREL_PG_PORT").empty()) GTEST_SKIP() << "no test PostgreSQL (scripts/pg-test-server)";
  }
};

TEST_F(PgConnectTest, OdbcWithAConnectionStringAndWithADataSourceName) {
  const std::string database = Env("VANTREL_PG_DB");
  const std::string dsnLess = DsnLess();
  struct Case {
    const char* name;
    std::string server;
  };
  std::vector<Case> cases = {{"connection string", dsnLess}};
  // The data-source case runs only when both a DSN name and an ODBC ini file are given.
  if (!Env("VANTREL_PG_DSN").empty() && !Env("ODBCINI").empty()) cases.push_back({"data source", Env("VANTREL_PG_DSN")});
  CMainFrame& frame = Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The back-end choice "Oracle" decides the ODBC type reported, whatever the real server is:
    // PostgreSQL here is reported as ODBC_ORACLE and not SQL Server-like.
    EXPECT_TRUE(Connect(OdbcLogin(c.server, Env("VANTREL_PG_USER"), Env("VANTREL_PG_PASSWORD"), database, "Oracle")));
    EXPECT_EQ(frame.GetDocument()->GetTitle(), database);
    EXPECT_EQ(Query("select current_database()"), database);
    EXPECT_EQ(frame.GetDatabase()->DBType(), DB_ODBC);
    EXPECT_EQ(frame.GetDatabase()->GetODBCType(), ODBC_ORACLE);
    EXPECT_FALSE(frame.IsSqlServerLike());
    EXPECT_TRUE(Run(ID_FILE_DISCONNECT));
    EXPECT_EQ(frame.GetDocument()->GetTitle(), "切断");
  }
  EXPECT_EQ(Log().find(Env("VANTREL_PG_PASSWORD")), std::string::npos);
}

TEST_F(PgConnectTest, MicrosoftBackEndCountsAsSqlServer) {
  Start();
  EXPECT_TRUE(Connect(OdbcLogin(DsnLess(), Env("VANTREL_PG_USER"), Env("VANTREL_PG_PASSWORD"), Env("VANTREL_PG_DB"),
                                "Microsoft")));
  // Choosing "Microsoft" as back end makes the frame SQL Server-like on a PostgreSQL server, which
  // enables refresh-all.
  EXPECT_TRUE(Frame().IsSqlServerLike());
  EXPECT_TRUE(Available(ID_VIEW_REFRESH_ALL));
  EXPECT_TRUE(Available(ID_TOOL_SQL_HISTORY));
}

TEST_F(PgConnectTest, WrongPasswordIsLoggedWithoutThePassword) {
  CMainFrame& frame = Start();
  EXPECT_TRUE(Connect(OdbcLogin(DsnLess(), Env("VANTREL_PG_USER"), kPassword, Env("VANTREL_PG_DB"))));
  EXPECT_EQ(frame.GetDocument()->GetTitle(), "切断");
  // A driver error carries a bracketed state code, so a '[' shows it reached the log.
  EXPECT_NE(Log().find("["), std::string::npos) << Log();
  Close();
  Exit();
  ExpectNoPasswordInTheClear();
}

// A password typed into the connection string reaches the server but is kept
// nowhere in the clear: not in the server list, the settings or the set.
TEST_F(PgConnectTest, PasswordInsideTheConnectionStringConnectsAndIsNotStored) {
  const std::string password = Env("VANTREL_PG_PASSWORD");
  // The password is wrapped in braces and the dialog's password is left empty, so it reaches the
  // server only through the string.
  const std::string server = DsnLess() + ";PWD={" + password + "};";
  Start();
  EXPECT_TRUE(Connect(OdbcLogin(server, Env("VANTREL_PG_USER"), "", Env("VANTREL_PG_DB"))));
  EXPECT_EQ(Query("select current_user"), Env("VANTREL_PG_USER"));
  // In memory the settings keep the full string, password included.
  EXPECT_EQ(m_app->Settings().m_server, server);
  m_app->SaveSettings();  // as the settings dialog does while connected
  // The server list keeps the string without its PWD={...} part: DsnLess() plus the semicolon that
  // followed it.
  EXPECT_EQ(ReadFile(Base() + "ServerList.dat"), DsnLess() + ";\r\n");
  Close();
  Exit();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(m_temp.Path())) {
    if (entry.is_regular_file()) {
      EXPECT_EQ(ReadFile(entry.path().string()).find(password), std::string::npos) << entry.path();
    }
  }
}

}  // namespace
