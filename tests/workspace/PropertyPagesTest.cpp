/*
 * Tests the property pages that describe a database object: the table page, the column page for
 * catalog columns and for a query's fields, the procedure page, and GetSqlTypeName, which turns a
 * type code and an optional length into a shown type name. The parameterized fixture builds one
 * table with one row and a view over it, either in a SQLite file or on a MariaDB or PostgreSQL
 * server taken from the environment. It then hands each test a shown CPropertyTab whose pages are
 * filled through CAdoDatabase. The procedure test runs against a scripted provider that answers
 * sp_helptext with fixed rows or an error. Fills are deliberately repeated so each check proves
 * that a new fill replaces the previous one rather than adding to it.
 */
#include <sqlite3.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include "app/workspace/ColumnPage.h"
#include "app/workspace/ProcedureText.h"
#include "app/workspace/PropertyTab.h"
#include "app/workspace/SqlTypeName.h"
#include "app/workspace/TablePage.h"
#include "db/AdoDatabase.h"
#include "db/ado/DataTypes.h"
#include "db/ado/Field.h"
#include "db/ado/Recordset.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"
#include "tests/support/db/Backend.h"
#include "tests/support/db/MariaDbServer.h"
#include "tests/support/db/PgServer.h"
#include "tests/support/db/ScriptedProvider.h"

namespace {

using vantrel::test::Backend;
using vantrel::test::MariaDbServer;
using vantrel::test::PgServer;
using vantrel::test::ScriptedProvider;
using vantrel::test::TempFolder;

// Provider string passed to ConnectAccess together with the SQLite file path for the file backend.
constexpr const char* kFileProvider = "Microsoft.Jet.OLEDB.4.0";

// The output string starts as "previous", so each case also shows that the name is overwritten,
// not appended. Only codes 200, 201 and 203 append a length, as in "varchar(20)". Code 204 with
// "20" and code 129 with "10" keep the bare name. Codes outside the table, including -1 and 8192,
// give "<UNKNOW>".
TEST(SqlTypeNameTest, EveryCodeHasItsName) {
  struct Case {
    int type;
    const char* length;
    const char* name;
  } cases[] = {
      {0, nullptr, "<empty>"},      {2, nullptr, "smallint"},     {3, nullptr, "int"},
      {4, nullptr, "float"},        {5, nullptr, "real"},         {6, nullptr, "smallmoney"},
      {7, nullptr, "datetime"},     {8, nullptr, "text"},         {9, nullptr, "<IDispatch>"},
      {10, nullptr, "<error>"},     {11, nullptr, "bit"},         {12, nullptr, "<Variant>"},
      {13, nullptr, "<IUnknown>"},  {14, nullptr, "decimal"},     {16, nullptr, "tinyint"},
      {17, nullptr, "tinyint"},     {18, nullptr, "smallint"},    {19, nullptr, "int"},
      {20, nullptr, "bigint"},      {21, nullptr, "bigint"},      {64, nullptr, "timestamp"},
      {72, nullptr, "<GUID>"},      {128, nullptr, "binary"},     {129, nullptr, "char"},
      {130, nullptr, "wchar"},      {131, nullptr, "numeric"},    {132, nullptr, "<user defined>"},
      {133, nullptr, "datetime"},   {134, nullptr, "datetime"},   {135, nullptr, "timestamp"},
      {136, nullptr, "<chapter>"},  {138, nullptr, "<PropVariant>"}, {139, nullptr, "numeric"},
      {200, nullptr, "varchar"},    {200, "20", "varchar(20)"},   {201, "MAX", "varchar(MAX)"},
      {202, nullptr, "varchar"},    {203, "8000", "varchar(8000)"}, {204, "20", "varbinary"},
      {205, nullptr, "varbinary"},  {129, "10", "char"},          {1, nullptr, "<UNKNOW>"},
      {15, nullptr, "<UNKNOW>"},    {22, nullptr, "<UNKNOW>"},    {63, nullptr, "<UNKNOW>"},
      {65, nullptr, "<UNKNOW>"},    {71, nullptr, "<UNKNOW>"},    {73, nullptr, "<UNKNOW>"},
      {127, nullptr, "<UNKNOW>"},   {137, nullptr, "<UNKNOW>"},   {206, nullptr, "<UNKNOW>"},
      {-1, nullptr, "<UNKNOW>"},    {8192, nullptr, "<UNKNOW>"},
  };
  for (const Case& c : cases) {
    std::string name = "previous";
    GetSqlTypeName(name, c.type, c.length);
    // The message names the code and the length, printing "(null)" for a null length, so a failure
    // points at its case.
    EXPECT_EQ(name, c.name) << c.type << " " << (c.length == nullptr ? "(null)" : c.length);
  }
}

// One row of the column page: the labels' column and one column per
// table column or field.
std::vector<std::string> PageColumn(const CColumnPage& page, int column) {
  // On a page with no rows this returns an empty vector, which is how the null-name checks see an
  // emptied page.
  std::vector<std::string> cells;
  for (int row = 0; row < page.GetItemCount(); ++row) cells.push_back(page.GetItemText(row, column));
  return cells;
}

// Column 0 is the label header, so a page describing nothing yields exactly one entry.
std::vector<std::string> Headers(const CColumnPage& page) {
  std::vector<std::string> headers;
  for (int column = 0; column < page.GetColumnCount(); ++column) headers.push_back(page.GetHeaderText(column));
  return headers;
}

// The five row labels, in row order, that a column page fill writes in column 0, even when a query
// fill has no fields.
const std::vector<std::string> kLabels = {"型", "長さ", "NULL許可", "IDENTITY", "キー"};

class PropertyPagesTest : public testing::TestWithParam<Backend> {
 protected:
  // For the file backend, the database is created and filled through sqlite3 and closed before
  // ConnectAccess opens it. Server backends connect over ODBC and first drop any leftovers under
  // the same process-based names. A GetTables call must succeed before the tab is built.
  void SetUp() override {
    vantrel::test::QtTestApp::Create();
    if (GetParam() == Backend::SqliteFile) {
      const std::string path = m_temp / "pages.db";
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(db, CreateStatements().c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
      sqlite3_close(db);
      ASSERT_EQ(m_db.ConnectAccess(path.c_str(), kFileProvider), 1) << m_db.GetError();
    } else {
      std::string odbc;
      if (GetParam() == Backend::MariaDb) {
        const auto server = MariaDbServer::FromEnvironment();
        // GTEST_SKIP ends SetUp and skips the test body; TearDown still runs, which is why it
        // checks IsConnected.
        if (!server) GTEST_SKIP() << "no test MariaDB server (VANTREL_TEST_MARIADB is not set)";
        odbc = server->OdbcConnectionString();
      } else {
        const auto server = PgServer::FromEnvironment();
        if (!server) GTEST_SKIP() << "no test PostgreSQL server (VANTREL_PG_ODBC is not set)";
        odbc = server->OdbcConnectionString();
      }
      ASSERT_EQ(m_db.ConnectODBC(odbc.c_str(), "", "", ""), 1) << m_db.GetError();
      // The view is dropped before the table it selects from.
      m_db.ExecSQL(("DROP VIEW IF EXISTS " + View() + "; DROP TABLE IF EXISTS " + Table()).c_str());
      m_db.ExecSQL(CreateStatements().c_str());
      // The result of ExecSQL is not checked here, so a failed create statement is caught through
      // a non-empty GetError.
      ASSERT_STREQ(m_db.GetError(), "");
    }
    ASSERT_NE(m_db.GetTables(nullptr), nullptr) << m_db.GetError();
    m_tab = std::make_unique<CPropertyTab>();
    m_tab->resize(600, 300);
    m_tab->show();
  }

  void TearDown() override {
    // Only server objects need dropping; the SQLite file lives inside m_temp.
    if (GetParam() != Backend::SqliteFile && m_db.IsConnected()) {
      m_db.ExecSQL(("DROP VIEW IF EXISTS " + View() + "; DROP TABLE IF EXISTS " + Table()).c_str());
    }
  }

  // Names unique to this process, as tests share one server.
  std::string Table() const { return "社員_" + std::to_string(getpid()); }
  std::string View() const { return "社員一覧_" + std::to_string(getpid()); }
  // The column tests depend on these exact definitions: an integer NOT NULL column, a nullable
  // varchar(10), a NOT NULL char(10), one row, and a view exposing only the first column.
  std::string CreateStatements() const {
    return "CREATE TABLE " + Table() +
           " (番号 integer NOT NULL, 氏名 varchar(10), code char(10) NOT NULL);"
           "INSERT INTO " + Table() + " VALUES (1, '山田', 'A');"
           "CREATE VIEW " + View() + " AS SELECT 番号 FROM " + Table() + ";";
  }

  TempFolder m_temp;
  CAdoDatabase m_db;
  std::unique_ptr<CPropertyTab> m_tab;
};

// Each case fills first with a non-table name and then with the table, so the checked fill must
// replace two earlier fills. An unknown name leaves zero rows rather than the previous rows.
TEST_P(PropertyPagesTest, TablePageShowsOwnerNameAndKind) {
  CTablePage& page = *m_tab->TablePage();
  struct Case {
    std::string name;
    std::vector<std::string> values;  // empty: the page stays empty
  } cases[] = {
      {Table(), {"", Table(), "テーブル"}},
      {View(), {"", View(), "ビュー"}},
      {"no_such_table", {}},
  };
  for (const Case& c : cases) {
    page.ShowTableInfo(&m_db, "previous fill");
    page.ShowTableInfo(&m_db, Table().c_str());
    page.ShowTableInfo(&m_db, c.name.c_str());
    ASSERT_EQ(page.GetItemCount(), static_cast<int>(c.values.size())) << c.name;
    const char* labels[] = {"オーナー", "テーブル名", "種別"};
    for (int row = 0; row < page.GetItemCount(); ++row) {
      EXPECT_EQ(page.GetItemText(row, 0), labels[row]);
      EXPECT_EQ(page.GetItemText(row, 1), c.values[row]) << c.name << " row " << row;
    }
  }
  page.ShowTableInfo(&m_db, nullptr);
  EXPECT_EQ(page.GetItemCount(), 0);
  // A null name empties the rows but keeps both the label and the value columns.
  EXPECT_EQ(page.GetColumnCount(), 2);
}

TEST_P(PropertyPagesTest, ColumnPageDescribesTableColumnsInCatalogOrder) {
  CColumnPage& page = *m_tab->ColumnPage();
  // Before any fill the page shows a label header and a value header.
  EXPECT_EQ(Headers(page), (std::vector<std::string>{"名前", "値"}));
  page.ShowColumnInfo(&m_db, Table().c_str());
  ASSERT_EQ(Headers(page), (std::vector<std::string>{"名前", "番号", "氏名", "code"}));
  EXPECT_EQ(PageColumn(page, 0), kLabels);
  // "○" marks a true property and "－" a false one. The integer NOT NULL column has "－" in all
  // three mark rows, and the nullable varchar has "○" only in the nullability row. The length row
  // stays empty for both, although a query fill reports 10 for the varchar.
  EXPECT_EQ(PageColumn(page, 1), (std::vector<std::string>{"int", "", "－", "－", "－"}));
  EXPECT_EQ(PageColumn(page, 2), (std::vector<std::string>{"varchar", "", "○", "－", "－"}));
  // A fixed-length character column shows its length where the back end
  // reports it as such; the file database keeps every text as varchar.
  const std::vector<std::string> code = GetParam() != Backend::SqliteFile
                                            ? std::vector<std::string>{"wchar", "10", "－", "－", "－"}
                                            : std::vector<std::string>{"varchar", "", "－", "－", "－"};
  EXPECT_EQ(PageColumn(page, 3), code);

  // A second fill starts from an empty page.
  page.ShowColumnInfo(&m_db, View().c_str());
  // The view fill drops the table's three columns and keeps only the view's single column.
  EXPECT_EQ(Headers(page), (std::vector<std::string>{"名前", "番号"}));
  page.ShowColumnInfo(&m_db, nullptr);
  EXPECT_EQ(Headers(page), std::vector<std::string>{"名前"});
  // Unlike an empty query fill, a null name leaves no rows at all, not even the labels.
  EXPECT_EQ(page.GetItemCount(), 0);
}

// The fields of a run's record set, as the run hands them over.
std::vector<ado::FieldInfo> FieldsOf(const RecordsetPtr& records) {
  // A null record set yields no fields, which ShowQueryFields treats as an empty description.
  std::vector<ado::FieldInfo> fields;
  for (long i = 0; records != nullptr && i < records->FieldCount(); ++i) fields.push_back(records->GetFieldInfo(i));
  return fields;
}

TEST_P(PropertyPagesTest, ColumnPageDescribesAQuerysFields) {
  CColumnPage& page = *m_tab->ColumnPage();
  // Filling from the table first means the query fill must replace four headers with three.
  page.ShowColumnInfo(&m_db, Table().c_str());
  page.ShowQueryFields(FieldsOf(m_db.ExecSQL(("SELECT 番号, 氏名 FROM " + Table()).c_str())));
  ASSERT_EQ(Headers(page), (std::vector<std::string>{"名前", "番号", "氏名"}));
  EXPECT_EQ(PageColumn(page, 0), kLabels);
  EXPECT_EQ(PageColumn(page, 1)[0], "int");
  EXPECT_EQ(PageColumn(page, 2)[0], "varchar");
  EXPECT_EQ(PageColumn(page, 2)[1], "10");
  // Mark rows accept either mark, since back ends report nullability and identity differently for
  // query fields.
  for (int column = 1; column <= 2; ++column) {
    const auto cells = PageColumn(page, column);
    for (int row = 2; row < 5; ++row) EXPECT_TRUE(cells[row] == "○" || cells[row] == "－") << cells[row];
  }

  // A constant: one column, the field's own name or none, a type and a size.
  page.ShowQueryFields(FieldsOf(m_db.ExecSQL("SELECT 1")));
  ASSERT_EQ(page.GetColumnCount(), 2);
  const auto constant = PageColumn(page, 1);
  EXPECT_NE(constant[0], "");
  EXPECT_NE(constant[0], "<UNKNOW>");
  EXPECT_FALSE(constant[1].empty());
  // The length row must be non-empty and consist of digits only.
  EXPECT_EQ(constant[1].find_first_not_of("0123456789"), std::string::npos) << constant[1];
}

// The marks of a field's description: nullability from its attributes, the
// two provider properties only when told and true.
TEST(ColumnPageFieldsTest, MarksFollowTheFieldDescriptions) {
  vantrel::test::QtTestApp::Create();
  CColumnPage page;
  // Each entry gives a name, a type, a size, attribute flags, then two optional flags. The first
  // field has adFldMayBeNull and a first flag of true, so it shows "○" in both the nullability and
  // identity rows. The second field has zero attributes, no first flag and a second flag of true,
  // so only its key row shows "○". The third field's false and absent flags give "－" throughout.
  const std::vector<ado::FieldInfo> fields = {
      {"", ado::adInteger, 4, ado::adFldMayBeNull, true, false},
      {"c", ado::adVarWChar, 10, 0, std::nullopt, true},
      {"c", ado::adChar, 3, 0, false, std::nullopt},
  };
  page.ShowQueryFields(fields);
  EXPECT_EQ(Headers(page), (std::vector<std::string>{"名前", "", "c", "c"}));
  EXPECT_EQ(PageColumn(page, 0), kLabels);
  EXPECT_EQ(PageColumn(page, 1), (std::vector<std::string>{"int", "4", "○", "○", "－"}));
  EXPECT_EQ(PageColumn(page, 2), (std::vector<std::string>{"varchar", "10", "－", "－", "○"}));
  EXPECT_EQ(PageColumn(page, 3), (std::vector<std::string>{"char", "3", "－", "－", "－"}));
  // No fields: the five labels alone.
  page.ShowQueryFields({});
  // An empty field list still writes the label column, so only the header row shrinks.
  EXPECT_EQ(Headers(page), std::vector<std::string>{"名前"});
  EXPECT_EQ(PageColumn(page, 0), kLabels);
}

// The page never runs a text: a statement, a query or a name that is no
// table leaves the five labels, and the statement has not run.
TEST_P(PropertyPagesTest, ColumnPageNeverRunsTheText) {
  CColumnPage& page = *m_tab->ColumnPage();
  const std::string update = "UPDATE " + Table() + " SET 氏名 = '変更'";
  for (const std::string& text :
       {update, std::string("no_such_table"), "SELECT 番号 FROM " + Table(), std::string("SELECT * FROM no_such_table")}) {
    // Filling with the table before each text ensures that leftover columns would fail the header
    // check.
    page.ShowColumnInfo(&m_db, Table().c_str());
    page.ShowColumnInfo(&m_db, text.c_str());
    EXPECT_EQ(Headers(page), std::vector<std::string>{"名前"}) << text;
    EXPECT_EQ(PageColumn(page, 0), kLabels) << text;
  }
  const RecordsetPtr rows = m_db.ExecSQL(("SELECT 氏名 FROM " + Table()).c_str());
  ASSERT_NE(rows, nullptr);
  // If the page had run the UPDATE, this value would no longer be the inserted one.
  EXPECT_EQ(m_db.GetFieldValue(rows, "氏名").ToString(), "山田") << "the UPDATE was not run";
}

// BackendName turns each backend value into the instance's name suffix.
INSTANTIATE_TEST_SUITE_P(Backends, PropertyPagesTest,
                         testing::Values(Backend::SqliteFile, Backend::Postgres, Backend::MariaDb),
                         vantrel::test::BackendName);

// The procedure page, with texts from the scripted server's sp_helptext.
TEST(ProcedurePageTest, ShowsTheServersTextFromTheStartWithoutUndo) {
  vantrel::test::QtTestApp::Create();
  ScriptedProvider provider;
  CAdoDatabase db;
  ASSERT_EQ(db.ConnectSqlServer("srv01", "sa", "pw", "sales"), 1) << db.GetError();
  const std::vector<ado::FieldInfo> fields = {{"Text", 202, 4000, 0x20, std::nullopt, std::nullopt}};
  // The registered command doubles the quote in the procedure name, so GetProcedureText must
  // escape it to match. The null row adds nothing to the text, which is the remaining rows joined
  // in order.
  provider.AnswerRows("sp_helptext 'up_得意先''s'", fields,
                      {{ado::Variant::FromString("CREATE PROCEDURE up_得意先's\r\n")},
                       {ado::Variant::MakeNull()},
                       {ado::Variant::FromString("AS\r\nSELECT 1\r\n")}});
  provider.AnswerError("sp_helptext 'missing'", "There is no text for object 'missing'.");

  std::string text = "previous";
  ASSERT_TRUE(GetProcedureText(db, "up_得意先's", text)) << db.GetError();
  EXPECT_EQ(text, "CREATE PROCEDURE up_得意先's\r\nAS\r\nSELECT 1\r\n");
  std::string missing = "previous";
  // On an error the call returns false, clears the output to "", and leaves the server's message
  // in GetError.
  EXPECT_FALSE(GetProcedureText(db, "missing", missing));
  EXPECT_EQ(missing, "");
  EXPECT_NE(std::string(db.GetError()).find("There is no text"), std::string::npos);

  CPropertyTab tab;
  tab.resize(500, 300);
  tab.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
  // A freshly shown tab starts on the table page.
  EXPECT_EQ(tab.GetCurSel(), CPropertyTab::kTablePage);
  QPlainTextEdit* edit = tab.ProcEdit();
  EXPECT_TRUE(edit->isReadOnly());
  // Showing a second text replaces the first, puts the cursor at the start and leaves no undo
  // history, so the user cannot undo back to the old text. CRLF becomes a single newline in the
  // editor.
  tab.ShowProcedure("old text");
  tab.ShowProcedure(text);
  EXPECT_EQ(edit->toPlainText().toStdString(), "CREATE PROCEDURE up_得意先's\nAS\nSELECT 1\n");
  EXPECT_EQ(edit->textCursor().position(), 0);
  EXPECT_FALSE(edit->document()->isUndoAvailable());
  EXPECT_EQ(tab.GetCurSel(), CPropertyTab::kProcedurePage);
  EXPECT_TRUE(edit->isVisible());
  EXPECT_FALSE(tab.TablePage()->isVisible());
  // The text is shown as the server gave it: a no-break space stays one, and
  // a lone CR and a line separator are lines of their own that copy back as
  // they were.
  tab.ShowProcedure("SELECT 'a\xC2\xA0" "b\rc\xE2\x80\xA8" "d'\r\n");
  // Only the final CRLF is reduced; the other characters come back byte for byte.
  EXPECT_EQ(tab.ProcEdit()->Text(), "SELECT 'a\xC2\xA0" "b\rc\xE2\x80\xA8" "d'\n");
  // The text splits at the lone CR, at the separator and at the final newline, giving three lines
  // plus an empty last block: four.
  EXPECT_EQ(edit->blockCount(), 4);

  // Once the pages are gone, fills do nothing.
  tab.DeletePages();
  // DeletePages removes every tab. The fills below have no assertions and pass as long as they
  // return.
  EXPECT_EQ(tab.GetItemCount(), 0);
  tab.ShowProcedure("after");
  tab.ShowTableInfo(&db, "t");
  tab.ShowColumnInfo(&db, "t");
}

}  // namespace
