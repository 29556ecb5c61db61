// The SQL editor's completion list with a database, through the real
// widgets and key events: tables after FROM, the columns of an aliased table,
// narrowing as the user types (Japanese names too), names inserted quoted
// where the back end needs it, templates alone without a database, a refresh
// that brings in a new table, and the name read giving the session up to a
// run. On a SQLite file, SQLite through ODBC, the test PostgreSQL and the
// scripted SQL Server.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTest>

#include "app/browser/TolvaneView.h"
#include "app/execution/MarkListCtrl.h"
#include "app/execution/ResultView.h"
#include "app/shell/CommandIds.h"
#include "app/shell/MainFrame.h"
#include "app/shell/TolvaneApp.h"
#include "app/workspace/CompletionNames.h"
#include "app/workspace/SqlEditCtrl.h"
#include "app/workspace/TemplateListCtrl.h"
#include "db/AdoDatabase.h"
#include "db/ado/Recordset.h"
#include "tests/editor/EditorTest.h"
#include "tests/support/db/Backend.h"
#include "tests/support/db/PgServer.h"
#include "tests/support/db/ScriptedProvider.h"

namespace {

using vantrel::test::Backend;

constexpr int kWaitMs = 20000;

// The tables every back end gets; views and names that need quoting among them.
constexpr const char* kSchema[] = {
    "CREATE TABLE cmp_orders (id integer, customer_id integer, total integer)",
    "CREATE TABLE cmp_customers (id integer, name varchar(20))",
    "CREATE TABLE \"Cmp Lines\" (line_no integer, \"Unit Price\" integer)",
    "CREATE TABLE \"CmpMixed\" (a integer)",
    "CREATE TABLE \"顧客台帳\" (\"番号\" integer, \"氏名\" varchar(20))",
    "CREATE VIEW cmp_order_view AS SELECT id FROM cmp_orders",
};
constexpr const char* kDrops[] = {
    "DROP VIEW IF EXISTS cmp_order_view",   "DROP TABLE IF EXISTS cmp_orders", "DROP TABLE IF EXISTS cmp_customers",
    "DROP TABLE IF EXISTS \"Cmp Lines\"",   "DROP TABLE IF EXISTS \"CmpMixed\"", "DROP TABLE IF EXISTS \"顧客台帳\"",
    "DROP TABLE IF EXISTS cmp_new",
};

class SqlEditCompletionTest : public vantrel::test::EditorTest {
 protected:
  void TearDown() override {
    if (m_app && m_backend == Backend::Postgres && Session()->IsConnected()) {
      CCompletionNames::EndReading(CWorkerThread::Clock::now() + std::chrono::seconds(5));
      for (const char* drop : kDrops) Session()->ExecSQL(drop);
    }
    EditorTest::TearDown();
    if (m_app) m_app->ExitInstance();
    m_app.reset();
  }

  void StartProgram() {
    m_app = std::make_unique<CTolvaneApp>(m_temp.Path() + "/");
    ASSERT_TRUE(m_app->InitInstance());
  }

  // Connects the program to backend holding kSchema; false when there is no
  // test PostgreSQL.
  bool StartConnected(Backend backend) {
    m_backend = backend;
    StartProgram();
    CAdoDatabase* session = Session();
    if (backend == Backend::Postgres) {
      const auto server = vantrel::test::PgServer::FromEnvironment();
      if (!server) return false;
      EXPECT_TRUE(session->ConnectODBC(server->OdbcConnectionString().c_str(), "", "", "")) << session->GetError();
      for (const char* drop : kDrops) session->ExecSQL(drop);
      for (const char* create : kSchema) ExecOnSession(create);
    } else {
      m_file = m_temp / "names.db";
      for (const char* create : kSchema) ExecOnFile(create);
      if (backend == Backend::SqliteFile) {
        // As the login leaves it: the file tells the quoting.
        m_app->Settings().m_database = m_file;
        EXPECT_TRUE(session->ConnectAccess(m_file.c_str(), "Microsoft.Jet.OLEDB.4.0")) << session->GetError();
      } else {
        const std::string odbc = "driver={SQLite3};Database=" + m_file + ";";
        EXPECT_TRUE(session->ConnectODBC(odbc.c_str(), "", "", "")) << session->GetError();
      }
    }
    m_editor->activateWindow();
    m_editor->setFocus();
    return session->IsConnected();
  }

  // A statement without rows: no record set comes back, and no error.
  void ExecOnSession(const char* sql) {
    Session()->ExecSQL(sql);
    EXPECT_STREQ(Session()->GetError(), "") << sql;
  }

  void ExecOnFile(const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
  }

  CMainFrame* Frame() const { return m_app->MainFrame(); }
  CAdoDatabase* Session() const { return Frame()->GetDatabase(); }
  CTemplateListCtrl* List() const { return m_editor->TemplateList(); }

  // Waits until the names of the session have been read.
  void WaitForNames() {
    QTRY_VERIFY_WITH_TIMEOUT(CCompletionNames::Instance().Names(*Frame()) != nullptr, kWaitMs);
  }

  void SetText(const char* text) {
    m_editor->setPlainText(QString::fromUtf8(text));
    m_editor->moveCursor(QTextCursor::End);
  }
  void PlaceCaretAt(const char* marker) {
    const int at = static_cast<int>(m_editor->toPlainText().indexOf(QString::fromUtf8(marker)));
    ASSERT_GE(at, 0) << marker;
    QTextCursor cursor = m_editor->textCursor();
    cursor.setPosition(at + static_cast<int>(QString::fromUtf8(marker).size()));
    m_editor->setTextCursor(cursor);
  }
  void Type(const char* text) { QTest::keyClicks(m_editor.get(), QString::fromUtf8(text)); }
  void CtrlSpace() { QTest::keyClick(m_editor.get(), Qt::Key_Space, Qt::ControlModifier); }

  // The names the list shows, in order, and how many template rows precede them.
  std::vector<std::string> Names(int* templates = nullptr) const {
    std::vector<std::string> names;
    int count = 0;
    for (int i = 0; i < List()->count(); ++i) {
      if (List()->IsNameRow(i)) {
        names.push_back(List()->item(i)->text().toStdString());
      } else {
        ++count;
      }
    }
    if (templates != nullptr) *templates = count;
    return names;
  }
  // Our own tables among the names (a shared server holds others too).
  std::vector<std::string> OurNames() const {
    std::vector<std::string> ours;
    for (const std::string& name : Names()) {
      if (name.rfind("cmp", 0) == 0 || name.rfind("Cmp", 0) == 0 || name == "顧客台帳") ours.push_back(name);
    }
    return ours;
  }
  // Moves into the list onto the row shown as shown and chooses it with key.
  void Choose(const char* shown, Qt::Key key = Qt::Key_Return) {
    QTest::keyClick(m_editor.get(), Qt::Key_Down);
    ASSERT_TRUE(List()->hasFocus());
    const QList<QListWidgetItem*> found = List()->findItems(QString::fromUtf8(shown), Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << shown;
    List()->setCurrentItem(found.front());
    QTest::keyClick(List(), key);
    EXPECT_FALSE(List()->isVisible());
    EXPECT_TRUE(m_editor->hasFocus());
  }

  // Double-clicks the row shown as shown.
  void DoubleClick(const char* shown) {
    const QList<QListWidgetItem*> found = List()->findItems(QString::fromUtf8(shown), Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << shown;
    List()->scrollToItem(found.front());
    const QRect rect = List()->visualItemRect(found.front());
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    EXPECT_FALSE(List()->isVisible());
  }

  Backend m_backend = Backend::SqliteFile;
  std::string m_file;
  std::unique_ptr<CTolvaneApp> m_app;
};

class SqlEditCompletionOnBackend : public SqlEditCompletionTest, public ::testing::WithParamInterface<Backend> {
 protected:
  void SetUp() override {
    SqlEditCompletionTest::SetUp();
    if (!StartConnected(GetParam())) GTEST_SKIP() << "no test PostgreSQL";
    WaitForNames();
  }
};

TEST_P(SqlEditCompletionOnBackend, OffersTablesAfterFromAndNarrowsAsTheUserTypes) {
  SetText("SELECT * FROM ");
  CtrlSpace();
  ASSERT_TRUE(List()->isVisible());
  int templates = -1;
  Names(&templates);
  EXPECT_EQ(templates, 0);
  const std::vector<std::string> all = {"Cmp Lines", "cmp_customers", "cmp_order_view", "cmp_orders", "CmpMixed",
                                        "顧客台帳"};
  EXPECT_EQ(OurNames(), all);

  // Case ignored; the first match is selected.
  Type("CMP_OR");
  EXPECT_EQ(Names(), (std::vector<std::string>{"cmp_order_view", "cmp_orders"}));
  EXPECT_EQ(List()->currentRow(), 0);
  Choose("cmp_orders");
  EXPECT_EQ(m_editor->Text(), "SELECT * FROM cmp_orders");

  // A Japanese name narrows and goes in as it is, Tab choosing it.
  SetText("SELECT * FROM 顧");
  CtrlSpace();
  EXPECT_EQ(Names(), std::vector<std::string>{"顧客台帳"});
  Choose("顧客台帳", Qt::Key_Tab);
  EXPECT_EQ(m_editor->Text(), "SELECT * FROM 顧客台帳");

  // Nothing left: the list is empty, and a backspace brings the names back.
  SetText("SELECT * FROM cmp_zz");
  CtrlSpace();
  EXPECT_TRUE(Names().empty());
  QTest::keyClick(m_editor.get(), Qt::Key_Backspace);
  QTest::keyClick(m_editor.get(), Qt::Key_Backspace);
  EXPECT_EQ(OurNames(), (std::vector<std::string>{"cmp_customers", "cmp_order_view", "cmp_orders"}));
}

TEST_P(SqlEditCompletionOnBackend, OffersTheColumnsOfTheTableAnAliasStandsFor) {
  struct Case {
    const char* text;
    const char* caretAfter;
    std::vector<std::string> columns;
  } cases[] = {
      {"SELECT o. FROM cmp_orders o", "o.", {"id", "customer_id", "total"}},
      {"SELECT * FROM cmp_customers AS c WHERE c.", "c.", {"id", "name"}},
      {"SELECT * FROM cmp_customers c JOIN cmp_orders o ON o.customer_id = c.", "c.", {"id", "name"}},
      {"SELECT /* FROM cmp_customers x */ x. FROM cmp_orders x", "x.", {"id", "customer_id", "total"}},
      {"SELECT l. FROM \"Cmp Lines\" l", "l.", {"line_no", "Unit Price"}},
      {"SELECT 台. FROM 顧客台帳 台", "台.", {"番号", "氏名"}},
      {"SELECT cmp_orders. FROM cmp_orders", "cmp_orders.", {"id", "customer_id", "total"}},
      {"SELECT o.c FROM cmp_orders o", "o.c", {"customer_id"}},
  };
  for (const Case& c : cases) {
    SetText(c.text);
    PlaceCaretAt(c.caretAfter);
    CtrlSpace();
    ASSERT_TRUE(List()->isVisible()) << c.text;
    int templates = -1;
    EXPECT_EQ(Names(&templates), c.columns) << c.text;
    EXPECT_EQ(templates, 0) << c.text;
    QTest::keyClick(m_editor.get(), Qt::Key_Escape);
  }

  // Typing after the dot narrows; the chosen column replaces what was typed.
  SetText("SELECT * FROM cmp_orders o WHERE o.");
  CtrlSpace();
  Type("T");
  EXPECT_EQ(Names(), std::vector<std::string>{"total"});
  Choose("total", Qt::Key_Tab);
  EXPECT_EQ(m_editor->Text(), "SELECT * FROM cmp_orders o WHERE o.total");
  // A double-click chooses as well.
  Type(" AND o.cu");
  CtrlSpace();
  DoubleClick("customer_id");
  EXPECT_EQ(m_editor->Text(), "SELECT * FROM cmp_orders o WHERE o.total AND o.customer_id");
}

TEST_P(SqlEditCompletionOnBackend, InsertsNamesQuotedWhereTheBackEndNeedsIt) {
  const bool postgres = GetParam() == Backend::Postgres;
  struct Case {
    const char* typed;
    const char* caretAfter;  // null: at the end
    const char* chosen;
    std::string inserted;
  } cases[] = {
      {"SELECT * FROM cmp", nullptr, "Cmp Lines", "SELECT * FROM \"Cmp Lines\""},
      {"SELECT * FROM \"Cmp L", nullptr, "Cmp Lines", "SELECT * FROM \"Cmp Lines\""},
      {"SELECT * FROM cmpm", nullptr, "CmpMixed", postgres ? "SELECT * FROM \"CmpMixed\"" : "SELECT * FROM CmpMixed"},
      {"SELECT l.Uni FROM \"Cmp Lines\" l", "l.Uni", "Unit Price", "SELECT l.\"Unit Price\" FROM"},
  };
  for (const Case& c : cases) {
    SetText(c.typed);
    if (c.caretAfter != nullptr) PlaceCaretAt(c.caretAfter);
    CtrlSpace();
    Choose(c.chosen);
    const std::string text = m_editor->Text();
    EXPECT_EQ(text.substr(0, c.inserted.size()), c.inserted) << c.typed;
    // The back end reads what went in as the name it stands for.
    RecordsetPtr rows = Session()->OpenRecordSet(text.c_str());
    EXPECT_TRUE(rows != nullptr) << text << ": " << Session()->GetError();
    if (rows) rows->Close();
  }
}

TEST_P(SqlEditCompletionOnBackend, ElsewhereOffersTheTemplatesThenTheTables) {
  SetText("SELECT * FROM cmp_orders WHERE ");
  CtrlSpace();
  int templates = -1;
  Names(&templates);
  EXPECT_EQ(templates, 137);
  EXPECT_STREQ(List()->Row(0).insertText, "ABS( )");
  EXPECT_EQ(OurNames().size(), 6u);

  // The typed word narrows both; a template still replaces the word after
  // the last space.
  Type("co");
  EXPECT_TRUE(Names(&templates).empty());
  EXPECT_EQ(templates, 8);
  EXPECT_STREQ(List()->Row(0).insertText, "COMMIT TRAN");
  Type("nvert");
  Names(&templates);
  EXPECT_EQ(templates, 1);
  QTest::keyClick(m_editor.get(), Qt::Key_Escape);
  SetText("SELECT * FROM cmp_orders WHERE cmp_c");
  CtrlSpace();
  EXPECT_EQ(Names(&templates), std::vector<std::string>{"cmp_customers"});
  EXPECT_EQ(templates, 0);
  SetText("x FR");
  CtrlSpace();
  EXPECT_STREQ(List()->Row(List()->currentRow()).insertText, "FROM ");
  QTest::keyClick(m_editor.get(), Qt::Key_Down);
  QTest::keyClick(List(), Qt::Key_Up);
  QTest::keyClick(List(), Qt::Key_Return);
  EXPECT_EQ(m_editor->Text(), "x FROM ");

  // In a comment or a literal: the templates alone, as without a database.
  SetText("SELECT 1 -- FROM ");
  CtrlSpace();
  EXPECT_EQ(List()->count(), 137);
  EXPECT_TRUE(Names().empty());
}

TEST_P(SqlEditCompletionOnBackend, RefreshingTheTreeReadsANewTable) {
  SetText("SELECT * FROM cmp_n");
  CtrlSpace();
  EXPECT_TRUE(Names().empty());
  QTest::keyClick(m_editor.get(), Qt::Key_Escape);

  if (GetParam() == Backend::Postgres) {
    ExecOnSession("CREATE TABLE cmp_new (id integer)");
  } else {
    ExecOnFile("CREATE TABLE cmp_new (id integer)");
  }
  ASSERT_TRUE(Frame()->TreeView()->OnCommand(ID_REFRESH_PANE));
  // The list fills in by itself once the names arrive.
  m_editor->setFocus();
  CtrlSpace();
  QTRY_COMPARE_WITH_TIMEOUT(Names(), std::vector<std::string>{"cmp_new"}, kWaitMs);
}

INSTANTIATE_TEST_SUITE_P(Backends, SqlEditCompletionOnBackend, vantrel::test::AllBackends(),
                         vantrel::test::BackendName);

TEST_F(SqlEditCompletionTest, WithoutADatabaseTheListHoldsTheTemplatesAlone) {
  StartProgram();
  SetText("SELECT * FROM o. ");
  for (const char* caretAfter : {"FROM ", "o.", "o. "}) {
    PlaceCaretAt(caretAfter);
    CtrlSpace();
    ASSERT_TRUE(List()->isVisible());
    EXPECT_EQ(List()->count(), 137) << caretAfter;
    EXPECT_TRUE(Names().empty()) << caretAfter;
    QTest::keyClick(m_editor.get(), Qt::Key_Escape);
  }
}

// ---- SQL Server (scripted) -------------------------------------------------

constexpr const char* kAllColumns =
    "SELECT TABLE_NAME, COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS ORDER BY TABLE_NAME, ORDINAL_POSITION";

class SqlEditCompletionSqlServerTest : public SqlEditCompletionTest {
 protected:
  void SetUp() override {
    SqlEditCompletionTest::SetUp();
    StartProgram();
    m_server.SetTables(vantrel::test::ScriptedProvider::MakeTables(
        {{"cmp_orders", "TABLE"}, {"Order Lines", "TABLE"}, {"Select", "VIEW"}, {"sysx", "SYSTEM TABLE"}}));
  }
  void Connect() {
    ASSERT_TRUE(Session()->ConnectSqlServer("server", "sa", "secret", "db")) << Session()->GetError();
    m_editor->activateWindow();
    m_editor->setFocus();
  }
  static std::vector<ado::Variant> Row(const char* table, const char* column) {
    return {ado::Variant::FromString(table), ado::Variant::FromString(column)};
  }
  static std::vector<ado::FieldInfo> Fields() {
    return {ado::FieldInfo{"TABLE_NAME", ado::adVarWChar, 128, 0, {}, {}},
            ado::FieldInfo{"COLUMN_NAME", ado::adVarWChar, 128, 0, {}, {}}};
  }
  size_t Count(const std::string& sql) const {
    size_t n = 0;
    for (const std::string& statement : m_server.Statements()) n += statement == sql ? 1 : 0;
    return n;
  }

  vantrel::test::ScriptedProvider m_server;
};

TEST_F(SqlEditCompletionSqlServerTest, ReadsEveryColumnInOneQueryAndQuotesWithBrackets) {
  m_server.AnswerRows(kAllColumns, Fields(),
                      {Row("Order Lines", "line_no"), Row("Order Lines", "Unit Price"), Row("cmp_orders", "id")});
  Connect();
  WaitForNames();
  EXPECT_EQ(Count(kAllColumns), 1u);

  SetText("SELECT * FROM ");
  CtrlSpace();
  // No system tables.
  EXPECT_EQ(Names(), (std::vector<std::string>{"cmp_orders", "Order Lines", "Select"}));
  Type("o");
  Choose("Order Lines");
  EXPECT_EQ(m_editor->Text(), "SELECT * FROM [Order Lines]");
  Type(" AS b WHERE b.");
  CtrlSpace();
  EXPECT_EQ(Names(), (std::vector<std::string>{"line_no", "Unit Price"}));
  Choose("Unit Price");
  EXPECT_EQ(m_editor->Text(), "SELECT * FROM [Order Lines] AS b WHERE b.[Unit Price]");

  // A reserved word of the back end.
  SetText("SELECT * FROM S");
  CtrlSpace();
  Choose("Select");
  EXPECT_EQ(m_editor->Text(), "SELECT * FROM [Select]");
  // Opening the list again reads nothing again.
  CtrlSpace();
  EXPECT_EQ(Count(kAllColumns), 1u);
  EXPECT_FALSE(m_server.SawOverlap());
}

TEST_F(SqlEditCompletionSqlServerTest, ARunTheUserStartsTakesTheSessionFromTheNameRead) {
  // The column query hangs until it is cancelled.
  m_server.AnswerWhenCancelled(kAllColumns, "Operation cancelled");
  m_server.AnswerRows("SELECT 7 AS n", {ado::FieldInfo{"n", ado::adInteger, 4, 0, {}, {}}},
                      {{ado::Variant::FromI4(7)}});
  Connect();
  SetText("SELECT * FROM ");
  CtrlSpace();
  // Not read yet: the templates the list has meanwhile.
  EXPECT_TRUE(List()->isVisible());
  QTRY_VERIFY_WITH_TIMEOUT(Count(kAllColumns) == 1u, kWaitMs);
  EXPECT_TRUE(CCompletionNames::IsReading());
  EXPECT_TRUE(Frame()->IsBusy());
  // The window's own editors stay usable meanwhile.
  QTest::keyClick(m_editor.get(), Qt::Key_Escape);
  QTest::qWait(300);
  ASSERT_NE(vantrel::test::FirstSqlEditor(*Frame()), nullptr);
  EXPECT_TRUE(vantrel::test::FirstSqlEditor(*Frame())->isEnabled());

  SetText("SELECT 7 AS n");
  QTest::keyClick(m_editor.get(), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_FALSE(CCompletionNames::IsReading());
  vantrel::test::WaitForRun(*Frame(), kWaitMs);
  ASSERT_EQ(Frame()->ResultView()->List()->GetItemCount(), 1);
  EXPECT_EQ(Frame()->ResultView()->List()->GetItemText(0, 0), "7");
  EXPECT_FALSE(m_server.SawOverlap());
}

}  // namespace
