// The data access layer's contract, written once and run on every backend:
// SQLite directly, SQLite through its ODBC driver, and PostgreSQL and MariaDB
// through their ODBC drivers (VANTREL_PG_ODBC and VANTREL_TEST_MARIADB, exported
// by scripts/test; skipped when unset).

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/execution/ValueText.h"
#include "db/ado/Connection.h"
#include "db/ado/DataTypes.h"
#include "db/ado/Recordset.h"
#include "tests/ado/TestDatabase.h"

namespace ado {
namespace {

enum class Backend { SqliteDirect, SqliteOdbc, PostgresOdbc, MariaDbOdbc };

std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
  switch (info.param) {
    case Backend::SqliteDirect:
      return "SqliteDirect";
    case Backend::SqliteOdbc:
      return "SqliteOdbc";
    case Backend::PostgresOdbc:
      return "PostgresOdbc";
    case Backend::MariaDbOdbc:
      return "MariaDbOdbc";
  }
  return "Unknown";
}

class ConformanceTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    std::string connectionString;
    switch (GetParam()) {
      case Backend::SqliteDirect:
      case Backend::SqliteOdbc: {
        m_folder = std::make_unique<test::TempFolder>();
        const std::string path = m_folder->File("conformance.db");
        test::CreateSqliteFile(path);
        connectionString = GetParam() == Backend::SqliteDirect
                               ? "Provider=Microsoft.Jet.OLEDB.4.0;Data Source =" + path
                               : "driver={SQLite3};Database=" + path + ";";
        break;
      }
      case Backend::PostgresOdbc: {
        const char* pg = std::getenv("VANTREL_PG_ODBC");
        if (pg == nullptr || *pg == '\0') GTEST_SKIP() << "VANTREL_PG_ODBC is not set; no PostgreSQL to test against";
        connectionString = pg;
        break;
      }
      case Backend::MariaDbOdbc: {
        const char* maria = std::getenv("VANTREL_TEST_MARIADB");
        if (maria == nullptr || *maria == '\0') GTEST_SKIP() << "VANTREL_TEST_MARIADB is not set; no MariaDB to test against";
        connectionString = maria;
        break;
      }
    }
    m_connection = Connection::Create();
    ASSERT_TRUE(m_connection->Open(connectionString)) << m_connection->ErrorText();
  }

  void TearDown() override {
    if (!m_connection) return;
    if (!m_connection->IsOpen()) m_connection.reset();
    for (const std::string& table : m_tables) {
      if (m_connection) test::Execute(m_connection, "DROP TABLE " + table);
    }
  }

  bool IsPostgres() const { return GetParam() == Backend::PostgresOdbc; }
  bool IsMariaDb() const { return GetParam() == Backend::MariaDbOdbc; }
  bool IsServer() const { return IsPostgres() || IsMariaDb(); }

  // A table name of this test: a server's database is shared, so there it
  // carries the process id; dropped after the test.
  std::string Table(const std::string& base) {
    std::string name = base;
    if (IsServer()) name += "_" + std::to_string(getpid());
    m_tables.push_back(name);
    return name;
  }

  void Run(const std::string& sql) {
    std::string error;
    test::Execute(m_connection, sql, &error);
    ASSERT_EQ(error, "") << sql;
  }

  RecordsetPtr Query(const std::string& sql) {
    std::string error;
    RecordsetPtr rs = test::Execute(m_connection, sql, &error);
    EXPECT_TRUE(rs && rs->IsOpen()) << sql << ": " << error;
    return rs && rs->IsOpen() ? rs : nullptr;
  }

  std::string BinaryLiteral(const std::string& hex) const {
    return IsPostgres() ? "'\\x" + hex + "'::bytea" : "x'" + hex + "'";
  }

  std::unique_ptr<test::TempFolder> m_folder;
  ConnectionPtr m_connection;
  std::vector<std::string> m_tables;
};

TEST_P(ConformanceTest, RoundTripWithJapaneseNamesValuesAndNulls) {
  const std::string table = Table("社員");
  Run("CREATE TABLE " + table + " (番号 INTEGER NOT NULL, 名前 VARCHAR(20), メモ VARCHAR(100))");
  Run("INSERT INTO " + table + " VALUES (1, '山田太郎', 'ＡＢＣ①')");
  Run("INSERT INTO " + table + " VALUES (2, NULL, '')");
  Run("INSERT INTO " + table + " VALUES (3, '鈴木', NULL)");

  RecordsetPtr rs = Query("SELECT 番号, 名前, メモ FROM " + table + " ORDER BY 番号");
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->RecordCount(), -1);
  ASSERT_EQ(rs->FieldCount(), 3);
  EXPECT_EQ(rs->GetField(1).Name(), "名前");

  struct Row {
    long long number;
    const char* name;  // null: SQL NULL
    const char* memo;
  };
  const Row expected[] = {{1, "山田太郎", "ＡＢＣ①"}, {2, nullptr, ""}, {3, "鈴木", nullptr}};
  for (const Row& row : expected) {
    ASSERT_FALSE(rs->IsEOF());
    EXPECT_EQ(rs->Collect("番号").AsInt64(), row.number);
    const Variant& name = rs->Collect("名前");
    const Variant& memo = rs->Collect("メモ");
    EXPECT_EQ(name.IsNull(), row.name == nullptr) << row.number;
    EXPECT_EQ(memo.IsNull(), row.memo == nullptr) << row.number;
    if (row.name) {
      EXPECT_EQ(name.ToString(), row.name);
    }
    if (row.memo) {
      EXPECT_EQ(memo.ToString(), row.memo);
    }
    EXPECT_TRUE(rs->ErrorText().empty());
    EXPECT_TRUE(rs->MoveNext());
  }
  EXPECT_TRUE(rs->IsEOF());
  EXPECT_FALSE(rs->MoveNext());
}

TEST_P(ConformanceTest, EachValueKindArrives) {
  const std::string table = Table("kinds");
  Run("CREATE TABLE " + table + " (i INTEGER, b BIGINT, f DOUBLE PRECISION, t VARCHAR(20), x " +
      (IsPostgres() ? "BYTEA" : "BLOB") + ")");
  Run("INSERT INTO " + table + " VALUES (42, 9007199254740993, 1.5, 'かな', " + BinaryLiteral("00ff10") + ")");
  Run("INSERT INTO " + table + " VALUES (NULL, NULL, NULL, NULL, NULL)");
  RecordsetPtr rs = Query("SELECT i, b, f, t, x FROM " + table + " ORDER BY i");
  ASSERT_TRUE(rs);

  struct Expected {
    const char* field;
    VariantKind kind;
    const char* text;
  };
  const Expected expected[] = {
      {"i", VariantKind::I4, "42"},
      {"b", VariantKind::I8, "9007199254740993"},
      {"f", VariantKind::R8, "1.5"},
      {"t", VariantKind::String, "かな"},
      {"x", VariantKind::Binary, "0x00FF10"},
  };
  // PostgreSQL sorts NULL last, SQLite and MariaDB first.
  if (!IsPostgres()) {
    for (const Expected& e : expected) EXPECT_TRUE(rs->Collect(e.field).IsNull()) << e.field;
    ASSERT_TRUE(rs->MoveNext());
  }
  for (const Expected& e : expected) {
    EXPECT_EQ(rs->Collect(e.field).Kind(), e.kind) << e.field;
    EXPECT_EQ(rs->Collect(e.field).ToString(), e.text) << e.field;
  }
  if (IsPostgres()) {
    ASSERT_TRUE(rs->MoveNext());
    for (const Expected& e : expected) EXPECT_TRUE(rs->Collect(e.field).IsNull()) << e.field;
  }
}

// An INTEGER column of SQLite holds 64-bit values, and so does the BIGINT
// that PostgreSQL needs for them: none may be cut to 32 bits or rounded to a
// double on the way.
TEST_P(ConformanceTest, WideIntegersArriveExactly) {
  const std::string table = Table("wide_integers");
  Run("CREATE TABLE " + table + " (k INTEGER, n " + (IsServer() ? "BIGINT" : "INTEGER") + ")");
  const char* values[] = {"2147483647",       "2147483648",       "-2147483649",          "4294967295",
                          "4294967296",       "1700000000000",    "9007199254740992",     "9007199254740993",
                          "-9007199254740993", "9223372036854775807", "-9223372036854775808"};
  int key = 0;
  for (const char* value : values) Run("INSERT INTO " + table + " VALUES (" + std::to_string(++key) + ", " + value + ")");
  RecordsetPtr rs = Query("SELECT n FROM " + table + " ORDER BY k");
  ASSERT_TRUE(rs);
  for (const char* value : values) {
    ASSERT_FALSE(rs->IsEOF()) << value;
    const Variant& n = rs->Collect("n");
    EXPECT_TRUE(n.Kind() == VariantKind::I4 || n.Kind() == VariantKind::I8) << value;
    EXPECT_EQ(n.ToString(), value);
    EXPECT_EQ(std::to_string(n.AsInt64()), value);
    rs->MoveNext();
  }
  EXPECT_TRUE(rs->IsEOF());
  EXPECT_TRUE(rs->ErrorText().empty()) << rs->ErrorText();

  // Values that fit keep the narrow kind of their column.
  rs = Query("SELECT k FROM " + table + " WHERE k = 1");
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->Collect("k").Kind(), VariantKind::I4);
}

// A long result arrives in blocks whose values are filled again in place: a
// cell must show its own value, never a part of what its place in the block
// held before (a longer text, a text where now a NULL or a number is).
TEST_P(ConformanceTest, ValuesStayExactFromBlockToBlock) {
  const std::string table = Table("blocks");
  Run("CREATE TABLE " + table + " (k INTEGER, t VARCHAR(200), n NUMERIC(12,2), x " +
      (IsPostgres() ? "BYTEA" : "BLOB") + ")");
  // The text of each column of row k; null: NULL.
  const auto text = [](int k) -> std::string {
    if (k % 5 == 0) return {};
    std::string value = std::to_string(k) + (k % 2 == 0 ? "長い値" : "x");
    if (k % 3 == 0) value.append(100 + k % 50, 'z');
    return value;
  };
  const auto number = [](int k) { return std::to_string(k) + (k % 2 == 0 ? ".5" : ".25"); };
  constexpr int kRows = 1500;
  for (int first = 1; first <= kRows; first += 100) {
    std::string insert = "INSERT INTO " + table + " VALUES ";
    for (int k = first; k < first + 100; ++k) {
      if (k != first) insert += ", ";
      const std::string t = text(k);
      insert += "(" + std::to_string(k) + ", " + (t.empty() ? "NULL" : "'" + t + "'") + ", " +
                (k % 4 == 0 ? "NULL" : number(k)) + ", " + (k % 7 == 0 ? BinaryLiteral("0a0b") : "NULL") + ")";
    }
    Run(insert);
  }

  // Only texts, exact numbers and bytes carry a text.
  const auto expectNoStrayText = [](const Variant& value, int k) {
    if (value.Kind() != VariantKind::String && value.Kind() != VariantKind::Decimal &&
        value.Kind() != VariantKind::Binary) {
      EXPECT_EQ(value.Text(), "") << k;
    }
  };
  // The bytes apart: a long binary column makes some drivers read every
  // column of its result cell by cell.
  RecordsetPtr rs = Query("SELECT k, t, n FROM " + table + " ORDER BY k");
  ASSERT_TRUE(rs);
  int k = 0;
  for (; !rs->IsEOF(); rs->MoveNext()) {
    ++k;
    ASSERT_EQ(rs->ValueAt(0).AsInt64(), k);
    const Variant& t = rs->ValueAt(1);
    const Variant& n = rs->ValueAt(2);
    EXPECT_EQ(t.IsNull(), text(k).empty()) << k;
    EXPECT_EQ(t.Text(), text(k)) << k;
    EXPECT_EQ(n.IsNull(), k % 4 == 0) << k;
    if (!n.IsNull()) {
      EXPECT_DOUBLE_EQ(n.AsDouble(), std::stod(number(k))) << k;
    }
    for (const Variant* value : {&rs->ValueAt(0), &t, &n}) expectNoStrayText(*value, k);
  }
  EXPECT_EQ(k, kRows);
  EXPECT_TRUE(rs->ErrorText().empty()) << rs->ErrorText();

  rs = Query("SELECT k, x FROM " + table + " ORDER BY k");
  ASSERT_TRUE(rs);
  for (k = 0; !rs->IsEOF(); rs->MoveNext()) {
    ++k;
    const Variant& x = rs->ValueAt(1);
    EXPECT_EQ(x.IsNull(), k % 7 != 0) << k;
    EXPECT_EQ(x.ToString(), k % 7 == 0 ? "0x0A0B" : "") << k;
    expectNoStrayText(x, k);
  }
  EXPECT_EQ(k, kRows);
  EXPECT_TRUE(rs->ErrorText().empty()) << rs->ErrorText();
}

// A text of several statements: every statement runs, in order, and the
// answer is the rows of the first statement that returns rows.
TEST_P(ConformanceTest, EveryStatementRunsAndTheFirstRowsAreTheAnswer) {
  const std::string table = Table("several");
  Run("CREATE TABLE " + table + " (n INTEGER)");
  // A leading statement without rows that sets something, per back end.
  const std::string setting = IsPostgres()  ? "SET client_min_messages TO warning"
                              : IsMariaDb() ? "SET @vantrel_setting = 500"
                                            : "PRAGMA cache_size = 500";
  struct Case {
    std::string text;
    std::vector<std::string> rows;  // the answer's column "v"; empty: no rows expected
    long long countAfter;           // rows in the table afterwards
  };
  const Case cases[] = {
      {"INSERT INTO " + table + " VALUES (1); SELECT n AS v FROM " + table + "; INSERT INTO " + table +
           " VALUES (2); SELECT 'second' AS v",
       {"1"}, 2},
      {setting + "; SELECT 'after a setting' AS v", {"after a setting"}, 2},
      {"SELECT 'first' AS v; SELECT 'second' AS v;", {"first"}, 2},
      {"SELECT 'a;b' AS v; -- a comment; with a semicolon\n /* and; another */", {"a;b"}, 2},
      {"INSERT INTO " + table + " VALUES (3); INSERT INTO " + table + " VALUES (4)", {}, 4},
  };
  for (const Case& c : cases) {
    std::string error;
    RecordsetPtr rs = test::Execute(m_connection, c.text, &error);
    ASSERT_TRUE(rs) << c.text << ": " << error;
    std::vector<std::string> rows;
    for (; rs->IsOpen() && !rs->IsEOF(); rs->MoveNext()) rows.push_back(rs->Collect("v").ToString());
    EXPECT_TRUE(rs->ErrorText().empty()) << c.text << ": " << rs->ErrorText();
    EXPECT_EQ(rows, c.rows) << c.text;
    rs.reset();
    RecordsetPtr count = Query("SELECT count(*) AS c FROM " + table);
    ASSERT_TRUE(count);
    EXPECT_EQ(count->Collect("c").AsInt64(), c.countAfter) << c.text;
  }

  // A failing statement after the rows fails the text with its message.
  std::string error;
  EXPECT_EQ(test::Execute(m_connection, "SELECT 1 AS v; INSERT INTO no_such_table_here VALUES (1)", &error), nullptr);
  EXPECT_NE(error.find("no_such_table_here"), std::string::npos) << error;
}

TEST_P(ConformanceTest, EmptyResultCollectAndStatementsWithoutRows) {
  const std::string table = Table("empty_result");
  std::string error;
  RecordsetPtr created = test::Execute(m_connection, "CREATE TABLE " + table + " (a INTEGER)", &error);
  ASSERT_TRUE(created) << error;
  EXPECT_FALSE(created->IsOpen());
  EXPECT_TRUE(created->IsEOF());

  RecordsetPtr rs = Query("SELECT a FROM " + table);
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->RecordCount(), 0);
  EXPECT_TRUE(rs->IsEOF());
  EXPECT_TRUE(rs->Collect("a").IsNull());
  EXPECT_FALSE(rs->ErrorText().empty());

  Run("INSERT INTO " + table + " VALUES (7)");
  rs = Query("SELECT a FROM " + table);
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->RecordCount(), -1);
  EXPECT_TRUE(rs->Collect("no_such_field").IsNull());
  EXPECT_NE(rs->ErrorText().find("no_such_field"), std::string::npos);
  EXPECT_EQ(rs->Collect("a").AsInt64(), 7);
  EXPECT_TRUE(rs->ErrorText().empty());
}

TEST_P(ConformanceTest, SyntaxErrorGivesTheDatabasesMessage) {
  std::string error;
  EXPECT_EQ(test::Execute(m_connection, "SELEC 1", &error), nullptr);
  EXPECT_NE(error.find(IsMariaDb() ? "error in your SQL syntax" : "syntax error"), std::string::npos) << error;
  // The connection stays usable.
  RecordsetPtr rs = Query("SELECT 1 AS one");
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->Collect("one").AsInt64(), 1);
}

TEST_P(ConformanceTest, RecordsetOutlivesConnectionClose) {
  const std::string table = Table("outlive");
  Run("CREATE TABLE " + table + " (n INTEGER)");
  // MariaDB stops a recursion after 1000 rounds; its sequence tables count further.
  Run("INSERT INTO " + table +
      (IsMariaDb() ? std::string(" (n) SELECT seq FROM seq_1_to_3000")
                   : " (n) WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000) SELECT x FROM c"));
  RecordsetPtr rs = Query("SELECT n FROM " + table + " ORDER BY n");
  ASSERT_TRUE(rs);
  ASSERT_TRUE(m_connection->Close()) << m_connection->ErrorText();
  EXPECT_FALSE(m_connection->IsOpen());

  long long count = 0;
  long long sum = 0;
  for (; !rs->IsEOF(); rs->MoveNext()) {
    ++count;
    sum += rs->Collect("n").AsInt64();
  }
  EXPECT_TRUE(rs->ErrorText().empty()) << rs->ErrorText();
  EXPECT_EQ(count, 3000);
  EXPECT_EQ(sum, 3000LL * 3001 / 2);

  // Reopen so that TearDown can drop the table.
  m_connection.reset();
  SetUp();
}

TEST_P(ConformanceTest, CancelStopsALongQueryFromAnotherThread) {
  // Should Cancel not work, the command time-out ends the query instead, with
  // a message that the test tells apart.
  constexpr long kFailsafeSeconds = 120;
  std::string error;
  RecordsetPtr result;
  std::atomic<bool> done{false};
  std::thread runner([&] {
    // MariaDB ends a recursion after 1000 rounds, but not a join of a
    // million rows with a million.
    const std::string sql =
        IsMariaDb() ? "SELECT sum(a.seq * b.seq) FROM seq_1_to_1000000 a, seq_1_to_1000000 b"
                    : "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000000) "
                      "SELECT count(*) FROM c";
    result = test::Execute(m_connection, sql, &error, kFailsafeSeconds);
    done = true;
  });
  // A cancel that comes before the statement starts is lost, so keep trying.
  while (!done) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    m_connection->Cancel();
  }
  runner.join();
  EXPECT_EQ(result, nullptr);
  EXPECT_FALSE(error.empty());
  std::string lower = error;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(lower.find("time"), std::string::npos) << error;
  EXPECT_EQ(error.find("タイムアウト"), std::string::npos) << error;

  RecordsetPtr rs = Query("SELECT 2 AS two");
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->Collect("two").AsInt64(), 2);
}

TEST_P(ConformanceTest, TenMegabyteStatement) {
  const std::string text(10 * 1024 * 1024, 'x');
  RecordsetPtr rs = Query("SELECT '" + text + "' AS v");
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->Collect("v").Text().size(), text.size());
  EXPECT_EQ(rs->Collect("v").Text(), text);
}

TEST_P(ConformanceTest, SchemaRowsetsHaveWhatTheSessionReads) {
  const std::string table = Table("schema_probe");
  Run("CREATE TABLE " + table + " (id INTEGER NOT NULL, name VARCHAR(20))");
  EXPECT_FALSE(m_connection->Provider().empty());
  EXPECT_FALSE(m_connection->Version().empty());

  RecordsetPtr tables = m_connection->OpenSchema(adSchemaTables);
  ASSERT_TRUE(tables) << m_connection->ErrorText();
  EXPECT_GT(tables->RecordCount(), 0);
  EXPECT_GE(tables->FieldIndex("TABLE_NAME"), 0);
  EXPECT_GE(tables->FieldIndex("TABLE_TYPE"), 0);
  int seen = 0;
  for (; !tables->IsEOF(); tables->MoveNext()) {
    if (tables->Collect("TABLE_NAME").ToString() != table) continue;
    ++seen;
    EXPECT_EQ(tables->Collect("TABLE_TYPE").ToString(), "TABLE");
  }
  EXPECT_EQ(seen, 1);

  RecordsetPtr columns = m_connection->OpenSchema(adSchemaColumns);
  ASSERT_TRUE(columns) << m_connection->ErrorText();
  for (const char* name : {"TABLE_NAME", "COLUMN_NAME", "DATA_TYPE", "IS_NULLABLE", "CHARACTER_MAXIMUM_LENGTH"}) {
    EXPECT_GE(columns->FieldIndex(name), 0) << name;
  }
  std::vector<std::string> names;
  for (; !columns->IsEOF(); columns->MoveNext()) {
    if (columns->Collect("TABLE_NAME").ToString() != table) continue;
    names.push_back(columns->Collect("COLUMN_NAME").ToString());
    const Variant& type = columns->Collect("DATA_TYPE");
    const Variant& nullable = columns->Collect("IS_NULLABLE");
    const Variant& length = columns->Collect("CHARACTER_MAXIMUM_LENGTH");
    EXPECT_EQ(type.Kind(), VariantKind::I2);
    EXPECT_EQ(nullable.Kind(), VariantKind::Bool);
    if (names.back() == "id") {
      EXPECT_EQ(type.AsInt64(), adInteger);
      EXPECT_FALSE(nullable.AsBool());
      EXPECT_TRUE(length.IsNull());
    } else {
      EXPECT_TRUE(type.AsInt64() == adVarWChar || type.AsInt64() == adVarChar) << type.AsInt64();
      EXPECT_TRUE(nullable.AsBool());
      EXPECT_EQ(length.Kind(), VariantKind::I8);
      EXPECT_EQ(length.AsInt64(), 20);
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"id", "name"}));
}

// The result grid's text of every value of a query, row by row.
std::vector<std::vector<std::string>> CellTexts(const RecordsetPtr& rs) {
  std::vector<std::vector<std::string>> rows;
  for (; rs && rs->IsOpen() && !rs->IsEOF(); rs->MoveNext()) {
    std::vector<std::string>& row = rows.emplace_back();
    for (long c = 0; c < rs->FieldCount(); ++c) row.push_back(CValueText::FromVariant(rs->ValueAt(c)).text);
  }
  return rows;
}

// SQLite keeps any storage class in any column. Whatever a column declares,
// a cell shows what SQLite holds, the same through the ODBC driver as
// directly: text stays text, a real keeps its fraction, a blob its bytes.
TEST_P(ConformanceTest, SqliteCellsShowTheirOwnStorageClass) {
  if (IsServer()) GTEST_SKIP() << "SQLite's storage classes";
  const std::string table = Table("storage_classes");
  Run("CREATE TABLE " + table + " (k INTEGER, i INTEGER, r REAL, n NUMERIC, d DATE, b BLOB, v VARCHAR(5), u)");
  struct Row {
    const char* value;  // inserted into every column but k
    std::vector<std::string> texts;  // i, r, n, d, b, v, u as the grid shows them
  };
  const Row rows[] = {
      {"'abc'", {"abc", "abc", "abc", "abc", "abc", "abc", "abc"}},
      {"''", {"", "", "", "", "", "", ""}},
      {"x'00FF'", {"0x00FF", "0x00FF", "0x00FF", "0x00FF", "0x00FF", "0x00FF", "0x00FF"}},
      {"x''", {"0x", "0x", "0x", "0x", "0x", "0x", "0x"}},
      // Integer affinity keeps a real that is no whole number; text
      // affinity turns numbers into text.
      {"1.5", {"1.5", "1.5", "1.5", "1.5", "1.5", "1.5", "1.5"}},
      {"2.0", {"2", "2", "2", "2", "2", "2.0", "2"}},
      {"-0.25", {"-0.25", "-0.25", "-0.25", "-0.25", "-0.25", "-0.25", "-0.25"}},
      {"1e300", {"1E+300", "1E+300", "1E+300", "1E+300", "1E+300", "1.0e+300", "1E+300"}},
      {"9223372036854775807",
       {"9223372036854775807", "9.22337203685478E+18", "9223372036854775807", "9223372036854775807",
        "9223372036854775807", "9223372036854775807", "9223372036854775807"}},
      {"-12", std::vector<std::string>(7, "-12")},
      {"'2024-02-29 13:14:15.25'", std::vector<std::string>(7, "2024-02-29 13:14:15.25")},
      {"'007'", {"7", "7", "7", "7", "007", "007", "007"}},
      {"'かな'", std::vector<std::string>(7, "かな")},
      {"NULL", std::vector<std::string>(7, "(NULL)")},
  };
  int key = 0;
  for (const Row& row : rows) {
    const std::string v = row.value;
    Run("INSERT INTO " + table + " VALUES (" + std::to_string(++key) + ", " + v + ", " + v + ", " + v + ", " + v +
        ", " + v + ", " + v + ", " + v + ")");
  }
  const auto cells = CellTexts(Query("SELECT i, r, n, d, b, v, u FROM " + table + " ORDER BY k"));
  ASSERT_EQ(cells.size(), std::size(rows));
  for (size_t r = 0; r < cells.size(); ++r) EXPECT_EQ(cells[r], rows[r].texts) << rows[r].value;

  // Expressions have no affinity: each row keeps its own class, whatever the
  // first row made the column look like.
  const struct {
    std::string sql;
    std::vector<std::vector<std::string>> rows;
  } expressions[] = {
      {"SELECT CASE WHEN k = 1 THEN 1 ELSE 'a' END AS e FROM " + table + " WHERE k <= 3 ORDER BY k",
       {{"1"}, {"a"}, {"a"}}},
      {"SELECT 1 AS e UNION ALL SELECT 'text' UNION ALL SELECT 2.5 UNION ALL SELECT x'41' UNION ALL SELECT NULL",
       {{"1"}, {"text"}, {"2.5"}, {"0x41"}, {"(NULL)"}}},
      {"SELECT 2.5 AS e UNION ALL SELECT 7 UNION ALL SELECT 'x' UNION ALL SELECT 1e-7",
       {{"2.5"}, {"7"}, {"x"}, {"1E-07"}}},
  };
  for (const auto& e : expressions) EXPECT_EQ(CellTexts(Query(e.sql)), e.rows) << e.sql;
}

// PostgreSQL values that the driver's date and number structures cannot
// hold show as the server writes them; ordinary ones keep the program's
// formats. Each is read once in blocks and once one row at a time (a text
// column of unknown length makes the cursor fetch row by row).
TEST_P(ConformanceTest, PostgresSpecialDatesTimesAndMoneyShowExactly) {
  if (!IsPostgres()) GTEST_SKIP() << "PostgreSQL types";
  Run("SET TimeZone = 'UTC'");
  Run("SET lc_monetary = 'C'");
  struct Case {
    const char* expression;
    const char* text;
  };
  const Case cases[] = {
      {"'2024-02-29'::date", "2024/02/29"},
      {"'0001-01-01'::date", "0001/01/01"},
      {"'infinity'::date", "infinity"},
      {"'-infinity'::date", "-infinity"},
      // The driver loses the day of a year beyond 9999; what it keeps shows.
      {"'12345-06-07'::date", "12345-06-??"},
      {"'5874897-12-31'::date", "5874897-12-??"},
      {"'2024-02-29 13:14:15.25'::timestamp", "2024/02/29 13:14:15"},
      {"'2024-02-29 00:00:00'::timestamp", "2024/02/29"},
      {"'9999-12-31 23:59:59'::timestamp", "9999/12/31 23:59:59"},
      {"'infinity'::timestamp", "infinity"},
      {"'-infinity'::timestamp", "-infinity"},
      {"'0044-03-15 10:00:00.5 BC'::timestamp", "0044-03-15 10:00:00.5 BC"},
      {"'294276-12-31 23:59:59'::timestamp", "294276-12-?? ??:??:??"},
      {"'2024-02-29 13:14:15.25+09'::timestamptz", "2024/02/29 4:14:15"},
      {"'infinity'::timestamptz", "infinity"},
      {"'-infinity'::timestamptz", "-infinity"},
      {"'13:14:15.5'::time", "13:14:15"},
      {"'00:00:00'::time", "0:00:00"},
      {"'24:00:00'::time", "24:00:00"},
      {"'24:00:00+09'::timetz", "24:00:00+09"},
      {"'92233720368547758.07'::money", "92233720368547758.07"},
      {"'-92233720368547758.08'::money", "-92233720368547758.08"},
      {"'1234.50'::money", "1234.5"},
      {"'-1.50'::money", "-1.5"},
      {"'0'::money", "0"},
      {"NULL::date", "(NULL)"},
      {"NULL::money", "(NULL)"},
  };
  for (const Case& c : cases) {
    for (const char* tail : {"", ", ''::text AS pad"}) {
      const std::string sql = std::string("SELECT ") + c.expression + " AS v" + tail;
      RecordsetPtr rs = Query(sql);
      ASSERT_TRUE(rs);
      EXPECT_EQ(CValueText::FromVariant(rs->Collect("v")).text, c.text) << sql;
    }
  }

  // Exact kinds: money is an exact decimal; a fraction of a second is kept.
  RecordsetPtr rs = Query(
      "SELECT '92233720368547758.07'::money AS m, '2024-02-29 13:14:15.123456'::timestamp AS t, "
      "'13:14:15.5'::time AS h, 'infinity'::date AS i");
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->Collect("m").Kind(), VariantKind::Decimal);
  EXPECT_EQ(rs->Collect("t").Kind(), VariantKind::Date);
  EXPECT_EQ(rs->Collect("t").Date().nanosecond, 123456000);
  EXPECT_EQ(rs->Collect("h").Date().nanosecond, 500000000);
  EXPECT_EQ(rs->Collect("i").Kind(), VariantKind::String);
}

// MariaDB's widest and oddest values arrive exactly: unsigned 64-bit
// integers, 65-digit decimals, bit fields, microseconds, the zero dates its
// default mode accepts, JSON, blobs and characters outside the BMP.
TEST_P(ConformanceTest, MariaDbValuesArriveExactly) {
  if (!IsMariaDb()) GTEST_SKIP() << "MariaDB types";
  const std::string table = Table("maria_values");
  Run("CREATE TABLE " + table +
      " (k INTEGER, u BIGINT UNSIGNED, d DECIMAL(65,30), b1 BIT(1), b8 BIT(8), dt DATETIME(6), zd DATE, "
      "zdt DATETIME, j JSON, bl BLOB, t VARCHAR(10)) CHARACTER SET utf8mb4");
  Run("INSERT INTO " + table +
      " VALUES (1, 18446744073709551615, -12345678901234567890123456789012345.123456789012345678901234567890, "
      "b'1', b'10100101', '2024-02-29 13:14:15.123456', '0000-00-00', '0000-00-00 00:00:00', "
      "'{\"a\": [1, \"𠮷\"]}', x'00FF10', '𠮷😀')");
  Run("INSERT INTO " + table + " VALUES (2, 0, 0, b'0', b'00000000', '1000-01-01 00:00:00', '9999-12-31', "
      "'2024-02-29 00:00:00', '[]', x'', '')");
  Run("INSERT INTO " + table + " (k) VALUES (3)");

  struct Cell {
    const char* field;
    VariantKind kind;
    const char* text;  // as the result grid shows it
  };
  const std::vector<std::vector<Cell>> rows = {
      {{"u", VariantKind::UI8, "18446744073709551615"},
       {"d", VariantKind::Decimal, "-12345678901234567890123456789012345.12345678901234567890123456789"},
       {"b1", VariantKind::Bool, "TRUE(-1)"},
       {"b8", VariantKind::Binary, "0xA5"},
       {"dt", VariantKind::Date, "2024/02/29 13:14:15"},
       {"zd", VariantKind::String, "0000-00-00"},
       {"zdt", VariantKind::String, "0000-00-00 00:00:00"},
       {"j", VariantKind::String, "{\"a\": [1, \"𠮷\"]}"},
       {"bl", VariantKind::Binary, "0x00FF10"},
       {"t", VariantKind::String, "𠮷😀"}},
      {{"u", VariantKind::UI8, "0"},
       {"d", VariantKind::Decimal, "0"},
       {"b1", VariantKind::Bool, "FALSE(0)"},
       {"b8", VariantKind::Binary, "0x00"},
       {"dt", VariantKind::Date, "1000/01/01"},
       {"zd", VariantKind::Date, "9999/12/31"},
       {"zdt", VariantKind::Date, "2024/02/29"},
       {"j", VariantKind::String, "[]"},
       {"bl", VariantKind::Binary, "0x"},
       {"t", VariantKind::String, ""}},
      {{"u", VariantKind::Null, "(NULL)"},
       {"d", VariantKind::Null, "(NULL)"},
       {"b1", VariantKind::Null, "(NULL)"},
       {"b8", VariantKind::Null, "(NULL)"},
       {"dt", VariantKind::Null, "(NULL)"},
       {"zd", VariantKind::Null, "(NULL)"},
       {"zdt", VariantKind::Null, "(NULL)"},
       {"j", VariantKind::Null, "(NULL)"},
       {"bl", VariantKind::Null, "(NULL)"},
       {"t", VariantKind::Null, "(NULL)"}},
  };
  // Once in blocks, once row by row (a long column makes the cursor read
  // each row on its own).
  for (const char* tail : {"", ", CAST(t AS CHAR(20000)) AS pad"}) {
    const std::string sql = "SELECT u, d, b1, b8, dt, zd, zdt, j, bl, t" + std::string(tail) + " FROM " + table +
                            " ORDER BY k";
    RecordsetPtr rs = Query(sql);
    ASSERT_TRUE(rs);
    for (const std::vector<Cell>& row : rows) {
      ASSERT_FALSE(rs->IsEOF()) << sql;
      for (const Cell& cell : row) {
        const Variant& value = rs->Collect(cell.field);
        EXPECT_EQ(value.Kind(), cell.kind) << cell.field << " of " << sql;
        EXPECT_EQ(CValueText::FromVariant(value).text, cell.text) << cell.field << " of " << sql;
      }
      rs->MoveNext();
    }
    EXPECT_TRUE(rs->IsEOF());
    EXPECT_TRUE(rs->ErrorText().empty()) << rs->ErrorText();
  }

  // The fraction of a second is kept.
  RecordsetPtr rs = Query("SELECT dt FROM " + table + " WHERE k = 1");
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->Collect("dt").Date().nanosecond, 123456000);
}

INSTANTIATE_TEST_SUITE_P(Backends, ConformanceTest,
                         ::testing::Values(Backend::SqliteDirect, Backend::SqliteOdbc, Backend::PostgresOdbc,
                                           Backend::MariaDbOdbc),
                         BackendName);

}  // namespace
}  // namespace ado
