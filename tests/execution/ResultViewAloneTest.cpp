// The result view on its own, in a stand-in for the main window
// (FrameDouble) with a real session on a SQLite file: what a run logs and
// hands over, and how the session's state outside the view (busy, closing)
// holds runs back, which the whole frame cannot be made to show on demand.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTest>

#include "app/execution/MarkListCtrl.h"
#include "app/execution/ResultView.h"
#include "app/shell/Hints.h"
#include "app/shell/StringResources.h"
#include "app/shell/TolvaneApp.h"
#include "app/shell/TolvaneDoc.h"
#include "db/AdoDatabase.h"
#include "platform/core/ExecuteEvent.h"
#include "tests/support/FrameDouble.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/RuntimeFolder.h"
#include "tests/support/TempFolder.h"

namespace {

using vantrel::test::FrameDouble;
using vantrel::test::TempFolder;

using Grid = std::vector<std::vector<std::string>>;

constexpr const char* kQuery = "SELECT id, name FROM t ORDER BY id";

class ResultViewAloneTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { vantrel::test::UseOwnRuntimeFolder(); }

  void SetUp() override {
    vantrel::test::QtTestApp::Create();
    m_app = std::make_unique<CTolvaneApp>(m_temp.Path() + "/");
    m_frame = std::make_unique<FrameDouble>(*m_app);
    m_view = new CResultView(m_frame.get());
    m_frame->GetDocument()->AddView(m_view);
    m_view->OnInitialUpdate();
  }

  void TearDown() override {
    m_frame.reset();
    m_app.reset();
    EXPECT_FALSE(vantrel::platform::ExecuteEvent().IsSet());
  }

  // Connects the stand-in's session to a new SQLite file holding table t.
  void Connect() {
    const std::string file = m_temp / "data.db";
    sqlite3* created = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &created), SQLITE_OK);
    sqlite3_exec(created, "CREATE TABLE t (id integer, name varchar(20)); INSERT INTO t VALUES (1, 'one'), (2, NULL)",
                 nullptr, nullptr, nullptr);
    sqlite3_close(created);
    ASSERT_TRUE(Db()->ConnectAccess(file.c_str(), "Microsoft.Jet.OLEDB.4.0")) << Db()->GetError();
  }

  void Execute(const std::string& sql) {
    m_frame->GetDocument()->UpdateAllViews(nullptr, HINT_EXECUTE_SQL, &sql);
    WaitCollected();
  }
  void WaitCollected() { QTRY_VERIFY_WITH_TIMEOUT(!m_view->IsExecThreadHeld(), 30000); }

  CAdoDatabase* Db() const { return m_frame->GetDatabase(); }
  std::vector<std::string> Headers() const {
    std::vector<std::string> headers;
    for (int c = 0; c < m_view->List()->GetColumnCount(); ++c) headers.push_back(m_view->List()->GetHeaderText(c));
    return headers;
  }
  Grid Rows() const {
    Grid rows;
    for (int r = 0; r < m_view->List()->GetItemCount(); ++r) {
      rows.emplace_back();
      for (int c = 0; c < m_view->List()->GetColumnCount(); ++c) {
        rows.back().push_back(m_view->List()->GetItemText(r, c));
      }
    }
    return rows;
  }

  TempFolder m_temp;
  std::unique_ptr<CTolvaneApp> m_app;
  std::unique_ptr<FrameDouble> m_frame;
  CResultView* m_view = nullptr;
};

TEST_F(ResultViewAloneTest, ARunLogsItsLinesAndHandsItsFieldsToTheWindow) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  Execute(kQuery);

  EXPECT_EQ(Headers(), (std::vector<std::string>{"id", "name"}));
  EXPECT_EQ(Rows().size(), 2u);
  EXPECT_EQ(Rows()[0][1], "one");
  // The worker's lines arrive from its own thread, in order.
  ASSERT_EQ(m_frame->log.size(), 3u);
  EXPECT_EQ(m_frame->log[0], FormatStringResource(IDS_SQL_LOG_FORMAT, kQuery));
  EXPECT_EQ(m_frame->log[1], CResultView::kCompletedText);
  EXPECT_EQ(m_frame->log[2].rfind("取得行数: 2 行", 0), 0u) << m_frame->log[2];
  // The text the user ran describes its fields to the column page.
  ASSERT_EQ(m_frame->shownFields.size(), 1u);
  ASSERT_EQ(m_frame->shownFields[0].size(), 2u);
  EXPECT_EQ(m_frame->shownFields[0][0].name, "id");
  EXPECT_EQ(m_frame->shownFields[0][1].name, "name");
  // Once a run is collected the window is asked whether its connection is gone.
  EXPECT_GE(m_frame->connectionLostChecks, 1);
  EXPECT_TRUE(m_frame->abandonedReasons.empty());
}

TEST_F(ResultViewAloneTest, AFailingStatementLogsTheSessionsErrorAndNoCompletion) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  Execute("SELECT * FROM missing_table");
  ASSERT_EQ(m_frame->log.size(), 2u);
  EXPECT_NE(m_frame->log[1].find("missing_table"), std::string::npos) << m_frame->log[1];
  EXPECT_TRUE(m_frame->shownFields.empty());
}

TEST_F(ResultViewAloneTest, NoRunStartsWithoutAConnectionOrWhileTheSessionIsElsewhere) {
  m_view->StartSqlExecThread(kQuery);
  EXPECT_EQ(m_frame->log, std::vector<std::string>{CResultView::kNotConnectedText});
  EXPECT_FALSE(m_view->IsExecThreadHeld());

  ASSERT_NO_FATAL_FAILURE(Connect());
  m_frame->log.clear();
  struct Case {
    const char* what;
    bool FrameDouble::*flag;
  };
  for (const Case& held : {Case{"busy", &FrameDouble::busy}, Case{"stopping", &FrameDouble::stopping}}) {
    SCOPED_TRACE(held.what);
    (*m_frame).*held.flag = true;
    m_view->StartSqlExecThread(kQuery);
    // Dropped without a word: the other user of the session says why.
    EXPECT_FALSE(m_view->IsExecThreadHeld());
    EXPECT_TRUE(m_frame->log.empty());
    (*m_frame).*held.flag = false;
  }
}

TEST_F(ResultViewAloneTest, ARefreshWaitsUntilTheSessionIsFreeThenRunsTheRememberedQuery) {
  ASSERT_NO_FATAL_FAILURE(Connect());
  Execute(kQuery);
  Db()->ExecSQL("INSERT INTO t VALUES (3, 'three')");
  m_frame->log.clear();

  m_frame->busy = true;
  m_frame->GetDocument()->UpdateAllViews(nullptr, HINT_REFRESH_ALL, nullptr);
  // Several timer ticks pass with the session held elsewhere: nothing runs.
  QTest::qWait(400);
  EXPECT_TRUE(m_view->IsExecThreadHeld());
  EXPECT_TRUE(m_frame->log.empty());
  EXPECT_EQ(Rows().size(), 2u);

  m_frame->busy = false;
  WaitCollected();
  EXPECT_EQ(Rows().size(), 3u);
  ASSERT_FALSE(m_frame->log.empty());
  EXPECT_EQ(m_frame->log[0], FormatStringResource(IDS_SQL_LOG_FORMAT, kQuery));
  // A refresh is not a text the user ran: its fields are not described again.
  EXPECT_EQ(m_frame->shownFields.size(), 1u);
}

}  // namespace
