// Text typed into the program's SQL editor and run with Ctrl+Enter: what the
// result grid, its copy and the column page show, on a SQLite file, SQLite
// through its ODBC driver and the test PostgreSQL through ODBC.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QTest>

#include "app/execution/MarkListCtrl.h"
#include "app/execution/ResultView.h"
#include "app/shell/CommandIds.h"
#include "app/shell/MainFrame.h"
#include "app/shell/TolvaneApp.h"
#include "app/workspace/ColumnPage.h"
#include "app/workspace/FuncTabView.h"
#include "app/workspace/PropertyTab.h"
#include "app/workspace/SqlEditCtrl.h"
#include "app/workspace/SqlTypeName.h"
#include "db/AdoDatabase.h"
#include "db/ado/Recordset.h"
#include "platform/docview/CommandRouter.h"
#include "tests/frame/FrameTestSupport.h"
#include "tests/support/RuntimeFolder.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"
#include "tests/support/db/Backend.h"
#include "tests/support/db/MariaDbServer.h"
#include "tests/support/db/PgServer.h"

namespace {

using vantrel::test::Backend;
using vantrel::test::PgServer;
using vantrel::test::ScopedEnvironment;
using vantrel::test::ScriptedDialogs;
using vantrel::test::TempFolder;

using Grid = std::vector<std::vector<std::string>>;
using Names = std::vector<std::string>;

class EditorRunTest : public ::testing::TestWithParam<Backend> {
 protected:
  static void SetUpTestSuite() { vantrel::test::UseOwnRuntimeFolder(); }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(vantrel::test::StartProgram(m_app, m_env, m_temp));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame()));
    // The editor's tab stays in front while the run logs.
    m_app->Settings().m_logTabActive = 0;
    if (!ConnectBackend()) GTEST_SKIP() << "no test server of this back end";
    // A server's database is shared by tests running in parallel.
    const bool server = GetParam() == Backend::Postgres || GetParam() == Backend::MariaDb;
    const std::string temp = server ? "TEMPORARY " : "";
    // MariaDB's BOOLEAN is a small integer; its one-bit column is what reads as a boolean.
    const std::string boolean = GetParam() == Backend::MariaDb ? "bit(1)" : "boolean";
    for (const std::string& sql :
         {"CREATE " + temp + "TABLE ta (id integer, name varchar(10))",
          "CREATE " + temp + "TABLE tb (id integer, ta_id integer)", "CREATE " + temp + "TABLE t (id integer)",
          "CREATE " + temp + "TABLE flags (id integer, flag " + boolean + ")", std::string("INSERT INTO ta VALUES (1, 'x')"),
          std::string("INSERT INTO tb VALUES (20, 1)"),
          std::string("INSERT INTO flags VALUES (1, 1 = 1)"), std::string("INSERT INTO flags VALUES (2, 1 = 0)")}) {
      Db()->ExecSQL(sql.c_str());
      ASSERT_STREQ(Db()->GetError(), "") << sql;
    }
  }

  void TearDown() override {
    if (m_app == nullptr) return;
    if (CSqlEditCtrl* editor = Editor()) editor->SetModified(false);
    m_app->ExitInstance();
    m_app.reset();
  }

  bool ConnectBackend() {
    if (GetParam() == Backend::Postgres) {
      const auto server = PgServer::FromEnvironment();
      if (!server) return false;
      EXPECT_EQ(Db()->ConnectODBC(server->OdbcConnectionString().c_str(), "", "", ""), 1) << Db()->GetError();
      return true;
    }
    if (GetParam() == Backend::MariaDb) {
      const auto server = vantrel::test::MariaDbServer::FromEnvironment();
      if (!server) return false;
      EXPECT_EQ(Db()->ConnectODBC(server->OdbcConnectionString().c_str(), "", "", ""), 1) << Db()->GetError();
      return true;
    }
    // The session opens an existing database file only.
    const std::string file = m_temp / "data.db";
    sqlite3* created = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &created), SQLITE_OK);
    sqlite3_exec(created, "PRAGMA user_version = 1", nullptr, nullptr, nullptr);
    sqlite3_close(created);
    if (GetParam() == Backend::SqliteFile) {
      EXPECT_EQ(Db()->ConnectAccess(file.c_str(), "Microsoft.Jet.OLEDB.4.0"), 1) << Db()->GetError();
    } else {
      EXPECT_EQ(Db()->ConnectODBC(("Driver={SQLite3};Database=" + file + ";").c_str(), "", "", ""), 1)
          << Db()->GetError();
    }
    return true;
  }

  CMainFrame* Frame() const { return m_app->MainFrame(); }
  CAdoDatabase* Db() const { return Frame()->GetDatabase(); }
  CMarkListCtrl* List() const { return Frame()->ResultView()->List(); }
  CColumnPage* Page() const { return Frame()->FuncTabView()->PropertyTab()->ColumnPage(); }
  CSqlEditCtrl* Editor() const { return Frame()->FuncTabView()->SqlEdit(CFuncTabView::kFirstSqlTab); }

  // Types text into the SQL tab's editor, presses Ctrl+Enter and waits until
  // the run is collected.
  void TypeAndRun(const std::string& text) {
    CSqlEditCtrl* editor = Editor();
    ASSERT_NE(editor, nullptr);
    Frame()->FuncTabView()->SelectTab(CFuncTabView::kFirstSqlTab);
    editor->clear();
    Frame()->activateWindow();
    vantrel::test::TypeSql(editor, text);
    ASSERT_EQ(editor->Text(), text);
    vantrel::test::PressEnterAndWait(*Frame(), editor, 60000);
  }

  // The copy of every row, as the user takes it: select all and copy with
  // the result list focused.
  std::string CopyAll() {
    Frame()->activateWindow();
    List()->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(Frame()->Router()->Execute(ID_EDIT_SELECT_ALL));
    const std::size_t placed = m_dialogs.ClipboardTexts().size();
    EXPECT_TRUE(Frame()->Router()->Execute(ID_EDIT_COPY));
    for (int i = 0; i < 1000 && m_dialogs.ClipboardTexts().size() == placed; ++i) QTest::qWait(10);
    EXPECT_EQ(m_dialogs.ClipboardTexts().size(), placed + 1);
    return m_dialogs.ClipboardText();
  }

  Names Headers() const {
    Names headers;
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
  // The column page's headers after its labels' column, and one column's cells.
  Names PageFields() const {
    Names headers;
    for (int c = 1; c < Page()->GetColumnCount(); ++c) headers.push_back(Page()->GetHeaderText(c));
    return headers;
  }
  Names PageColumn(int column) const {
    Names cells;
    for (int r = 0; r < Page()->GetItemCount(); ++r) cells.push_back(Page()->GetItemText(r, column));
    return cells;
  }
  void ExpectLabelsOnly(const std::string& after) const {
    EXPECT_EQ(Page()->GetColumnCount(), 1) << after;
    EXPECT_EQ(PageColumn(0), (Names{"型", "長さ", "NULL許可", "IDENTITY", "キー"})) << after;
  }

  TempFolder m_temp;
  ScopedEnvironment m_env;
  ScriptedDialogs m_dialogs;
  std::unique_ptr<CTolvaneApp> m_app;
};

// Columns that share a name, or whose names differ only in case: the grid,
// its copy and the column page show each column with its own value.
TEST_P(EditorRunTest, EachColumnShowsItsOwnValue) {
  struct Case {
    std::string sql;
    Names headers;  // empty: the back end names the columns its own way
    Grid rows;
  } const cases[] = {
      {"SELECT 1+1, 2+2", {}, {{"2", "4"}}},
      {"SELECT 38 AS c, -7 AS c", {"c", "c"}, {{"38", "-7"}}},
      {"SELECT * FROM ta JOIN tb ON tb.ta_id = ta.id", {"id", "name", "id", "ta_id"}, {{"1", "x", "20", "1"}}},
      {"SELECT 1 AS \"A\", 2 AS \"a\"", {"A", "a"}, {{"1", "2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    TypeAndRun(c.sql);
    const Names headers = Headers();
    if (!c.headers.empty()) {
      EXPECT_EQ(headers, c.headers);
    }
    EXPECT_EQ(Rows(), c.rows);
    std::string copy;
    for (const std::string& header : headers) copy += header + "\t";
    copy += "\r\n";
    for (const std::string& cell : c.rows[0]) copy += cell + "\t";
    copy += "\r\n";
    EXPECT_EQ(CopyAll(), copy);
    EXPECT_EQ(PageFields(), headers);
  }
  if (GetParam() == Backend::Postgres) {
    TypeAndRun("SELECT 1+1, 2+2");
    EXPECT_EQ(Headers(), (Names{"?column?", "?column?"}));
  }
}

// The text runs once, on the run's worker: the column page describes the
// run's own record set and never executes the text again.
TEST_P(EditorRunTest, AQueryWithAStatementRunsOnceAndThePageShowsTheQuerysField) {
  TypeAndRun("SELECT 1 AS a; INSERT INTO t VALUES (1)");
  EXPECT_EQ(Headers(), Names{"a"});
  EXPECT_EQ(Rows(), (Grid{{"1"}}));
  const RecordsetPtr count = Db()->ExecSQL("SELECT count(*) FROM t");
  ASSERT_NE(count, nullptr) << Db()->GetError();
  EXPECT_EQ(Db()->GetFieldValue(count, 0L).AsInt64(), 1);

  ASSERT_EQ(PageFields(), Names{"a"});
  const RecordsetPtr same = Db()->ExecSQL("SELECT 1 AS a");
  ASSERT_NE(same, nullptr) << Db()->GetError();
  std::string type;
  GetSqlTypeName(type, same->GetFieldInfo(0).type, nullptr);
  const Names cells = PageColumn(1);
  ASSERT_EQ(cells.size(), 5u);
  EXPECT_EQ(cells[0], type);
  EXPECT_NE(cells[0], "<UNKNOW>");
  EXPECT_EQ(cells[1], std::to_string(same->GetFieldInfo(0).definedSize));
}

// A statement without rows shows the remembered query again in the grid,
// but the page keeps its labels; so does a failing statement.
TEST_P(EditorRunTest, StatementsWithoutTheirOwnFieldsLeaveThePagesLabels) {
  TypeAndRun("SELECT id FROM ta");
  EXPECT_EQ(PageFields(), Names{"id"});
  TypeAndRun("UPDATE ta SET id = 2");
  EXPECT_EQ(Rows(), (Grid{{"2"}}));
  ExpectLabelsOnly("update");

  TypeAndRun("SELECT name FROM ta");
  EXPECT_EQ(PageFields(), Names{"name"});
  TypeAndRun("SELECT nothing FROM no_such_table");
  EXPECT_EQ(List()->GetColumnCount(), 0);
  ExpectLabelsOnly("failure");
}

TEST_P(EditorRunTest, BooleansShowTheirNumberInTheGrid) {
  TypeAndRun("SELECT flag FROM flags ORDER BY id");
  EXPECT_EQ(Rows(), (Grid{{"TRUE(-1)"}, {"FALSE(0)"}}));
}

INSTANTIATE_TEST_SUITE_P(Backends, EditorRunTest, vantrel::test::AllBackends(), vantrel::test::BackendName);

}  // namespace
