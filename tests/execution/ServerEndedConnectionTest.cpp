// A connection the PostgreSQL server ends (its backend is terminated from
// another connection) while the program is connected: the next use of the
// session, a run from the SQL editor or a refresh of the tree, reports the
// driver's error and that the connection is gone, the frame goes to the
// disconnected state as on a disconnect, and the same login connects again.

#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "app/browser/TolvaneView.h"
#include "app/connection/ConnectionCommands.h"
#include "app/execution/MarkListCtrl.h"
#include "app/execution/ResultView.h"
#include "app/shell/CommandIds.h"
#include "app/shell/TolvaneDoc.h"
#include "app/workspace/FuncTabView.h"
#include "app/workspace/SqlEditCtrl.h"
#include "db/AdoDatabase.h"
#include "db/ado/Recordset.h"
#include "platform/core/ExecuteEvent.h"
#include "tests/frame/FrameTestSupport.h"

namespace {

using vantrel::test::FrameTest;
using vantrel::test::LoginInput;
using vantrel::test::OdbcLogin;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

class ServerEndedConnection : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    if (Env("VANTREL_PG_ODBC").empty()) GTEST_SKIP() << "no test PostgreSQL (scripts/pg-test-server)";
  }

  LoginInput Login() const {
    return OdbcLogin("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + Env("VANTREL_PG_PORT"),
                     Env("VANTREL_PG_USER"), Env("VANTREL_PG_PASSWORD"), Env("VANTREL_PG_DB"));
  }

  // Ends the backend of the frame's session from a connection of its own.
  void EndTheBackend() {
    RecordsetPtr pid = Frame().GetDatabase()->ExecSQL("select pg_backend_pid()");
    ASSERT_NE(pid, nullptr) << Frame().GetDatabase()->GetError();
    const std::string sql = "select pg_terminate_backend(" + pid->ValueAt(0).ToString() + ", 5000)";
    pid.reset();
    CAdoDatabase killer;
    ASSERT_EQ(killer.ConnectODBC(Env("VANTREL_PG_ODBC").c_str(), "", "", ""), 1) << killer.GetError();
    RecordsetPtr ended = killer.ExecSQL(sql.c_str());
    ASSERT_NE(ended, nullptr) << killer.GetError();
    ASSERT_TRUE(ended->ValueAt(0).AsBool());
  }

 public:
  // Runs sql as the user does: typed into the SQL editor, then Execute.
  void RunFromEditor(const std::string& sql) {
    CFuncTabView* tabs = Frame().FuncTabView();
    if (tabs->SqlEdit(CFuncTabView::kFirstSqlTab) == nullptr) {
      ASSERT_TRUE(tabs->NewSqlTab());
    }
    CSqlEditCtrl* editor = tabs->SqlEdit(CFuncTabView::kFirstSqlTab);
    ASSERT_NE(editor, nullptr);
    editor->setPlainText(QString::fromStdString(sql));
    editor->OnCommand(ID_SQL_EXECUTE);
    ASSERT_TRUE(WaitFor([this] { return !Frame().ResultView()->IsExecThreadHeld(); }));
  }

  bool Disconnected() {
    return !Frame().GetDatabase()->IsConnected() && Frame().GetDocument()->GetTitle() == "切断";
  }

  using FrameTest::Frame;
};

class ServerEndedConnectionTest;

struct Case {
  const char* name;
  // Uses the session after its backend was ended; the frame must notice.
  std::function<void(ServerEndedConnectionTest&)> use;
  // Where the driver's error text shows: the log or a message box.
  bool errorInLog;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ServerEndedConnectionTest : public ServerEndedConnection, public ::testing::WithParamInterface<Case> {};

const Case kCases[] = {
    {"SqlEditorRun", [](ServerEndedConnectionTest& t) { t.RunFromEditor("select 1 as one"); }, true},
    // The tree's F5: the catalog is read on the UI thread.
    {"TreeRefresh",
     [](ServerEndedConnectionTest& t) { EXPECT_TRUE(t.Frame().TreeView()->OnCommand(ID_REFRESH_PANE)); }, false},
};

TEST_P(ServerEndedConnectionTest, TheFrameDisconnectsAndTheSameLoginConnectsAgain) {
  Start();
  ASSERT_TRUE(Connect(Login()));
  ASSERT_TRUE(Frame().GetDatabase()->IsConnected()) << Log();
  EndTheBackend();
  if (HasFatalFailure()) return;
  const std::size_t logBefore = Log().size();

  GetParam().use(*this);
  ASSERT_TRUE(WaitFor([this] { return Disconnected(); })) << Log();

  const std::string log = Log().substr(logBefore);
  const std::string lost = std::string(CConnectionCommands::kConnectionLostText) + "\r\n";
  const std::size_t lostAt = log.find(lost);
  ASSERT_NE(lostAt, std::string::npos) << log;
  // The lost line follows the driver's error and leads into the disconnect.
  EXPECT_EQ(log.substr(lostAt + lost.size()), "切断しました。\r\n") << log;
  if (GetParam().errorInLog) {
    EXPECT_NE(log.rfind("\r\n[57P01] ", lostAt), std::string::npos) << log;
    EXPECT_EQ(log.find("SQLの実行が完了しました"), std::string::npos) << log;
  } else {
    const std::vector<std::string> messages = MessageTexts();
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find("[57P01] "), std::string::npos) << messages.back();
  }

  // As after the disconnect command.
  CMarkListCtrl* grid = Frame().ResultView()->List();
  EXPECT_EQ(grid->GetItemCount(), 0);
  ASSERT_EQ(grid->GetColumnCount(), 1);
  EXPECT_EQ(grid->GetHeaderText(0), CResultView::kNoDataColumn);
  EXPECT_TRUE(Available(ID_FILE_CONNECT));
  EXPECT_FALSE(Available(ID_FILE_DISCONNECT));
  EXPECT_FALSE(Available(IDC_DBSELECT_REFRESH));
  EXPECT_FALSE(vantrel::platform::ExecuteEvent().IsSet());

  ASSERT_TRUE(Connect(Login()));
  ASSERT_TRUE(Frame().GetDatabase()->IsConnected()) << Log();
  EXPECT_EQ(Log().substr(Log().size() - std::string("接続が完了しました\r\n").size()), "接続が完了しました\r\n");
  RunFromEditor("select 7 as seven");
  EXPECT_EQ(grid->GetItemText(0, 0), "7") << Log();
  EXPECT_TRUE(Frame().GetDatabase()->IsConnected());
}

INSTANTIATE_TEST_SUITE_P(Uses, ServerEndedConnectionTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
