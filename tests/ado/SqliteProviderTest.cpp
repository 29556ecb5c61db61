// What only the embedded SQLite provider does: its type mapping, per-cell
// value kinds, field flags, multi-statement texts, schema rowsets and the
// handling of files that are missing or not databases.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "db/ado/Connection.h"
#include "db/ado/DataTypes.h"
#include "db/ado/Recordset.h"
#include "db/ado/sqlite/SqliteTypeMap.h"
#include "db/ado/sqlite/SqliteScript.h"
#include "tests/ado/TestDatabase.h"

namespace ado {
namespace {

// Declared types map regardless of case and of blanks inside the parentheses. Character types take
// their length as both defined size and maximum length, VARBINARY(16) only as defined size. A
// missing or unknown declared type gives adEmpty with size 0.
TEST(SqliteTypeMapTest, DeclaredTypesMapLikeAnOdbcDriver) {
  struct Case {
    const char* declared;
    int type;
    long definedSize;
    long maxLength;
  };
  const Case cases[] = {
      {"INTEGER", adInteger, 4, -1},
      {"int", adInteger, 4, -1},
      {"BIGINT", adBigInt, 8, -1},
      {"smallint", adSmallInt, 2, -1},
      {"TINYINT", adUnsignedTinyInt, 1, -1},
      {"REAL", adDouble, 8, -1},
      {"double precision", adDouble, 8, -1},
      {"FLOAT", adDouble, 8, -1},
      {"VARCHAR(20)", adVarWChar, 20, 20},
      {"nvarchar( 8 )", adVarWChar, 8, 8},
      {"CHAR(3)", adVarWChar, 3, 3},
      {"TEXT", adLongVarWChar, 1073741823, -1},
      {"CLOB", adLongVarWChar, 1073741823, -1},
      {"BLOB", adLongVarBinary, 2147483647, -1},
      {"VARBINARY(16)", adVarBinary, 16, -1},
      {"NUMERIC(10,2)", adNumeric, 19, -1},
      {"decimal", adNumeric, 19, -1},
      {"DATE", adDBTimeStamp, 16, -1},
      {"DATETIME", adDBTimeStamp, 16, -1},
      {"TIMESTAMP", adDBTimeStamp, 16, -1},
      {"TIME", adDBTime, 6, -1},
      {"BOOLEAN", adBoolean, 2, -1},
      {"", adEmpty, 0, -1},
      {"JSON", adEmpty, 0, -1},
  };
  for (const Case& c : cases) {
    provider::SqliteColumnType type = provider::MapSqliteDeclaredType(c.declared);
    EXPECT_EQ(type.type, c.type) << c.declared;
    EXPECT_EQ(type.definedSize, c.definedSize) << c.declared;
    EXPECT_EQ(type.maxLength, c.maxLength) << c.declared;
  }
}

// Each test gets a new SQLite file in its own temporary folder, opened through the Jet-form
// string, whose file sniffing sends it to the SQLite provider.
class SqliteProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = m_folder.File("test.db");
    test::CreateSqliteFile(m_path);
    m_connection = Connection::Create();
    ASSERT_TRUE(m_connection->Open(ConnectionString(m_path))) << m_connection->ErrorText();
  }

  static std::string ConnectionString(const std::string& path) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source =" + path;
  }

  // Runs sql and asserts that no error came back; as a gtest ASSERT inside a helper, a failure
  // returns only from Run and the calling test carries on.
  void Run(const std::string& sql) {
    std::string error;
    test::Execute(m_connection, sql, &error);
    ASSERT_EQ(error, "") << sql;
  }

  test::TempFolder m_folder;
  std::string m_path;
  ConnectionPtr m_connection;
};

// Each cell's kind follows the value actually stored, while the field type follows the declared
// column type. In the second row, 5000000000 in INTEGER comes back as I8 and 70000 in SMALLINT as
// I4, and NUMERIC gives R8 for 12.5 but I8 for 3.
TEST_F(SqliteProviderTest, CellsAreTypedByStorageClassAndColumnType) {
  Run("CREATE TABLE v (i INTEGER, b BIGINT, s SMALLINT, f REAL, t VARCHAR(10), x BLOB, d NUMERIC, flag BOOLEAN, u)");
  Run("INSERT INTO v VALUES (42, 7, 3, 1.25, 'あいう', x'00ff10', 12.5, 1, 'free')");
  // The CAST text holds an embedded NUL that must survive as three characters, and x'' is an empty
  // blob that is still Binary.
  Run("INSERT INTO v VALUES (5000000000, NULL, 70000, NULL, CAST(x'610062' AS TEXT), x'', 3, 0, 9)");
  // count(*) OVER () is computed and has no declared type; the provider types it adBigInt.
  RecordsetPtr rs = test::Execute(m_connection, "SELECT i, b, s, f, t, x, d, flag, u, count(*) OVER () AS c FROM v");
  ASSERT_TRUE(rs);

  struct Expected {
    const char* field;
    int type;
    VariantKind first;
    VariantKind second;
  };
  const Expected expected[] = {
      {"i", adInteger, VariantKind::I4, VariantKind::I8},
      {"b", adBigInt, VariantKind::I8, VariantKind::Null},
      {"s", adSmallInt, VariantKind::I2, VariantKind::I4},
      {"f", adDouble, VariantKind::R8, VariantKind::Null},
      {"t", adVarWChar, VariantKind::String, VariantKind::String},
      {"x", adLongVarBinary, VariantKind::Binary, VariantKind::Binary},
      {"d", adNumeric, VariantKind::R8, VariantKind::I8},
      {"flag", adBoolean, VariantKind::Bool, VariantKind::Bool},
      {"u", adLongVarWChar, VariantKind::String, VariantKind::I8},  // no declared type: the first value's class
      {"c", adBigInt, VariantKind::I8, VariantKind::I8},
  };
  for (const Expected& e : expected) {
    EXPECT_EQ(rs->GetFieldInfo(rs->FieldIndex(e.field)).type, e.type) << e.field;
    EXPECT_EQ(rs->Collect(e.field).Kind(), e.first) << e.field;
  }
  // Blobs print as 0x followed by upper-case hex digits, and booleans as True or False.
  EXPECT_EQ(rs->Collect("t").ToString(), "あいう");
  EXPECT_EQ(rs->Collect("x").ToString(), "0x00FF10");
  EXPECT_EQ(rs->Collect("flag").ToString(), "True");
  EXPECT_EQ(rs->GetFieldInfo(rs->FieldIndex("t")).definedSize, 10);
  ASSERT_TRUE(rs->MoveNext());
  for (const Expected& e : expected) EXPECT_EQ(rs->Collect(e.field).Kind(), e.second) << e.field;
  EXPECT_EQ(rs->Collect("i").ToString(), "5000000000");
  EXPECT_EQ(rs->Collect("t").Text(), std::string("a\0b", 3));
  EXPECT_EQ(rs->Collect("x").Text(), "");
  EXPECT_EQ(rs->Collect("flag").ToString(), "False");
}

// The cross join of two empty tables gives no rows but full field information. The AUTOINCREMENT
// primary key is a nullable key with auto-increment, and a TEXT PRIMARY KEY is a key only. NOT
// NULL clears adFldMayBeNull, and the computed "two" has neither property, so GetProperty returns
// false for both.
TEST_F(SqliteProviderTest, FieldsCarryNullabilityKeyAndAutoIncrement) {
  Run("CREATE TABLE k (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, note TEXT)");
  Run("CREATE TABLE p (code TEXT PRIMARY KEY, n INTEGER)");
  RecordsetPtr rs = test::Execute(m_connection, "SELECT k.id, k.name, k.note, p.code, 1 + 1 AS two FROM k, p");
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->RecordCount(), 0);

  struct Expected {
    long index;
    bool mayBeNull;
    int key;   // -1: the provider cannot tell
    int autoIncrement;
  };
  const Expected expected[] = {
      {0, true, 1, 1},
      {1, false, 0, 0},
      {2, true, 0, 0},
      {3, true, 1, 0},
      {4, true, -1, -1},
  };
  // GetProperty's return says whether the property is known at all; its value is compared only
  // when it is.
  for (const Expected& e : expected) {
    Field field = rs->GetField(e.index);
    EXPECT_EQ((field.Attributes() & adFldMayBeNull) != 0, e.mayBeNull) << field.Name();
    Variant value;
    EXPECT_EQ(field.GetProperty("KEYCOLUMN", value), e.key >= 0) << field.Name();
    if (e.key >= 0) {
      EXPECT_EQ(value.AsBool(), e.key == 1) << field.Name();
    }
    EXPECT_EQ(field.GetProperty("ISAUTOINCREMENT", value), e.autoIncrement >= 0) << field.Name();
    if (e.autoIncrement >= 0) {
      EXPECT_EQ(value.AsBool(), e.autoIncrement == 1) << field.Name();
    }
  }
}

TEST_F(SqliteProviderTest, TextWithSeveralStatementsRunsThemAll) {
  // The first rows are the answer, read before the statements after them run.
  RecordsetPtr rs = test::Execute(m_connection,
                                  "CREATE TABLE a (x INTEGER); INSERT INTO a VALUES (1); SELECT x FROM a ORDER BY x;\n"
                                  "INSERT INTO a VALUES (2); SELECT 'later' AS x; -- the rows\n");
  ASSERT_TRUE(rs);
  ASSERT_TRUE(rs->IsOpen());
  // Only 1 is here: INSERT (2) runs after these rows, and the trailing SELECT 'later' never
  // becomes the answer.
  EXPECT_EQ(rs->Collect("x").ToString(), "1");
  rs->MoveNext();
  EXPECT_TRUE(rs->IsEOF());

  rs = test::Execute(m_connection, "SELECT x FROM a ORDER BY x; INSERT INTO a VALUES (3)");
  ASSERT_TRUE(rs);
  ASSERT_TRUE(rs->IsOpen());
  std::string seen;
  // Both 1 and 2 appear, so the earlier INSERT (2) did run; INSERT (3) runs after these rows, as
  // the later group_concat shows.
  for (; !rs->IsEOF(); rs->MoveNext()) seen += rs->Collect("x").ToString();
  EXPECT_EQ(seen, "12");

  // A failure stops the text; what ran before stays done.
  std::string error;
  EXPECT_EQ(test::Execute(m_connection, "INSERT INTO a VALUES (4); INSERT INTO nowhere VALUES (1); INSERT INTO a VALUES (5)",
                          &error),
            nullptr);
  EXPECT_NE(error.find("nowhere"), std::string::npos) << error;
  rs = test::Execute(m_connection, "SELECT group_concat(x) AS xs FROM a");
  ASSERT_TRUE(rs);
  // 4 was inserted before the failing statement and stays, while 5, which came after it, never
  // ran.
  EXPECT_EQ(rs->Collect("xs").ToString(), "1,2,3,4");

  // Text holding only a comment still yields a recordset, closed because no statement ran.
  EXPECT_FALSE(test::Execute(m_connection, "  -- nothing but a comment\n")->IsOpen());
}

// AUTOINCREMENT makes SQLite create sqlite_sequence, listed as a SYSTEM TABLE, and the broken view
// is still listed though its table was dropped. TABLE_CATALOG is Null on every row.
TEST_F(SqliteProviderTest, SchemaRowsetsListTablesViewsAndSystemTables) {
  Run("CREATE TABLE 社員 (番号 INTEGER PRIMARY KEY AUTOINCREMENT, 名前 VARCHAR(20) NOT NULL, 入社 DATE, 写真)");
  Run("CREATE TABLE gone (a INTEGER)");
  Run("CREATE VIEW 一覧 AS SELECT 名前 FROM 社員");
  Run("CREATE VIEW broken AS SELECT a FROM gone");
  Run("DROP TABLE gone");

  RecordsetPtr tables = m_connection->OpenSchema(adSchemaTables);
  ASSERT_TRUE(tables) << m_connection->ErrorText();
  std::vector<std::pair<std::string, std::string>> rows;
  for (; !tables->IsEOF(); tables->MoveNext()) {
    EXPECT_TRUE(tables->Collect("TABLE_CATALOG").IsNull());
    rows.emplace_back(tables->Collect("TABLE_NAME").ToString(), tables->Collect("TABLE_TYPE").ToString());
  }
  const std::vector<std::pair<std::string, std::string>> expectedTables = {
      {"社員", "TABLE"}, {"sqlite_sequence", "SYSTEM TABLE"}, {"一覧", "VIEW"}, {"broken", "VIEW"}};
  EXPECT_EQ(rows, expectedTables);

  RecordsetPtr columns = m_connection->OpenSchema(adSchemaColumns);
  ASSERT_TRUE(columns) << m_connection->ErrorText();
  struct Column {
    std::string table, column;
    long long ordinal;
    bool nullable;
    int type;
    long long length;  // -1 for Null
  };
  std::vector<Column> found;
  // sqlite_sequence is skipped, and the broken view contributes no columns, leaving four from the
  // table and one from the working view.
  for (; !columns->IsEOF(); columns->MoveNext()) {
    if (columns->Collect("TABLE_NAME").ToString() == "sqlite_sequence") continue;
    // CHARACTER_MAXIMUM_LENGTH is Null for columns without a character length; such columns are
    // recorded as -1.
    const Variant& length = columns->Collect("CHARACTER_MAXIMUM_LENGTH");
    found.push_back({columns->Collect("TABLE_NAME").ToString(), columns->Collect("COLUMN_NAME").ToString(),
                     columns->Collect("ORDINAL_POSITION").AsInt64(), columns->Collect("IS_NULLABLE").AsBool(),
                     static_cast<int>(columns->Collect("DATA_TYPE").AsInt64()), length.IsNull() ? -1 : length.AsInt64()});
  }
  ASSERT_EQ(found.size(), 5u);
  // The view's column carries its source's VARCHAR(20) type and length, and DATE maps to
  // adDBTimeStamp. The untyped column is adLongVarWChar here, unlike the adEmpty that the type map
  // gives an empty declaration.
  const Column expectedColumns[] = {
      {"社員", "番号", 1, true, adInteger, -1},        {"社員", "名前", 2, false, adVarWChar, 20},
      {"社員", "入社", 3, true, adDBTimeStamp, -1},    {"社員", "写真", 4, true, adLongVarWChar, -1},
      {"一覧", "名前", 1, true, adVarWChar, 20},
  };
  for (size_t i = 0; i < found.size(); ++i) {
    const Column& f = found[i];
    const Column& e = expectedColumns[i];
    EXPECT_EQ(f.table, e.table) << i;
    EXPECT_EQ(f.column, e.column) << i;
    EXPECT_EQ(f.ordinal, e.ordinal) << i;
    EXPECT_EQ(f.type, e.type) << i;
    EXPECT_EQ(f.length, e.length) << i;
  }
  EXPECT_FALSE(found[1].nullable);
  EXPECT_TRUE(found[2].nullable);
}

// A missing file, a file shorter than the header, and one with the header string followed by
// filler each fail to open with an error naming the path. Opening must create neither the missing
// file nor its journal.
TEST_F(SqliteProviderTest, MissingOrForeignFilesFailWithoutCreatingAnything) {
  const std::string missing = m_folder.File("missing.db");
  const std::string text = m_folder.File("notes.db");
  test::WriteFile(text, "SQLite format 3");  // too short to be the header
  const std::string fake = m_folder.File("fake.db");
  test::WriteFile(fake, std::string("SQLite format 3\0", 16) + std::string(100, 'x'));

  // Each path is tried on a new connection, which must stay closed.
  for (const std::string& path : {missing, text, fake}) {
    ConnectionPtr connection = Connection::Create();
    EXPECT_FALSE(connection->Open(ConnectionString(path))) << path;
    EXPECT_NE(connection->ErrorText().find(path), std::string::npos) << connection->ErrorText();
    EXPECT_FALSE(connection->IsOpen());
  }
  EXPECT_FALSE(test::FileExists(missing));
  EXPECT_FALSE(test::FileExists(missing + "-journal"));
}

// The recursive CTE would count to a billion. With the command timeout of 1 passed to Execute it
// is stopped and fails with the timeout text, and the connection stays usable for the next
// statement.
TEST_F(SqliteProviderTest, CommandTimeoutStopsALongStatement) {
  std::string error;
  RecordsetPtr rs = test::Execute(
      m_connection,
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000000) SELECT count(*) FROM c",
      &error, 1);
  EXPECT_EQ(rs, nullptr);
  EXPECT_NE(error.find("タイムアウトしました（1 秒）"), std::string::npos) << error;
  // The next statement runs normally.
  rs = test::Execute(m_connection, "SELECT 1 AS one", &error, 1);
  ASSERT_TRUE(rs) << error;
  EXPECT_EQ(rs->Collect("one").AsInt64(), 1);
}

// One thread calls Cancel in a loop while the main thread closes and reopens the connection 200
// times. Every Close and Open must succeed, and the connection must end open on the SQLite
// provider.
TEST_F(SqliteProviderTest, CancelFromAnotherThreadDoesNotRaceClose) {
  std::atomic<bool> stop{false};
  std::thread canceller([&] {
    while (!stop) m_connection->Cancel();
  });
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(m_connection->Close());
    ASSERT_TRUE(m_connection->Open(ConnectionString(m_path))) << m_connection->ErrorText();
  }
  stop = true;
  canceller.join();
  EXPECT_EQ(m_connection->Provider(), "SQLite");
  EXPECT_FALSE(m_connection->Version().empty());
}

// Statement ends for SQLite's ODBC driver, which takes one statement per call.
TEST(SqliteScriptTest, SplitsAtStatementEndsOnly) {
  struct Case {
    const char* text;
    std::vector<std::string> pieces;
  };
  // Each piece keeps its leading blanks and its closing ';'. Semicolons inside '...', "...",
  // [...], `...`, comments and a trigger's BEGIN ... END body do not split, and a comment between
  // statements belongs to the next piece. Pieces with only blanks, comments or ';' are dropped,
  // and an unterminated literal runs to the end.
  const Case cases[] = {
      {"SELECT 1", {"SELECT 1"}},
      {"  SELECT 1; SELECT 2;  ", {"  SELECT 1;", " SELECT 2;"}},
      {"SELECT 'a;b'; SELECT \"c;d\", [e;f], `g;h`", {"SELECT 'a;b';", " SELECT \"c;d\", [e;f], `g;h`"}},
      {"SELECT 'it''s;'; -- x;y\n/* z; */ SELECT 2", {"SELECT 'it''s;';", " -- x;y\n/* z; */ SELECT 2"}},
      {"SELECT 1; -- only a comment after;\n", {"SELECT 1;"}},
      {"CREATE TRIGGER t AFTER INSERT ON a BEGIN INSERT INTO b VALUES (1); DELETE FROM c; END; SELECT 1",
       {"CREATE TRIGGER t AFTER INSERT ON a BEGIN INSERT INTO b VALUES (1); DELETE FROM c; END;", " SELECT 1"}},
      {"SELECT 'unterminated; literal", {"SELECT 'unterminated; literal"}},
      {";;  /* */ ;", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> pieces;
    // The pieces are string_views into c.text and are copied into strings for the comparison.
    for (std::string_view piece : provider::SplitSqliteStatements(c.text)) pieces.emplace_back(piece);
    EXPECT_EQ(pieces, c.pieces) << c.text;
  }
}

}  // namespace
}  // namespace ado
