// The ODBC provider's behaviour that every driver must show, run on
// PostgreSQL (psqlODBC) and SQLite (its ODBC driver).

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "db/ado/DataTypes.h"
#include "db/ado/odbc/OdbcProvider.h"
#include "tests/odbc/OdbcTestSupport.h"
#include "tests/support/db/PgServer.h"

namespace vantrel::test {
namespace {

using ado::VariantKind;

// Each test runs once per backend. SetUp opens m_session; NewTable records every table it creates,
// and TearDown drops those tables before resetting the session and deleting the SQLite file.
class OdbcBackendTest : public ::testing::TestWithParam<OdbcBackend> {
 protected:
  void SetUp() override {
    if (GetParam() == OdbcBackend::PostgreSql) {
      auto server = PgServer::FromEnvironment();
      // A skip here leaves m_session null and m_tables empty, and TearDown still runs. Its drop
      // loop then does nothing, and m_file is empty, so nothing is dereferenced or removed.
      if (!server) GTEST_SKIP() << "VANTREL_PG_ODBC is not set (run scripts/pg-test-server start)";
      m_connectionString = server->OdbcConnectionString();
    } else {
      // A unique name keeps parallel test processes from sharing one database file.
      m_file = std::filesystem::temp_directory_path() / (UniqueName("vantrel_odbc") + ".db");
      // The provider never lets the driver create a missing file.
      sqlite3* db = nullptr;
      // A failed ASSERT in SetUp ends SetUp, and googletest then skips the test body.
      ASSERT_EQ(sqlite3_open(m_file.c_str(), &db), SQLITE_OK);
      // This write turns the file into a real database before the driver opens it, since the
      // driver must not create it.
      ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(db);
      m_connectionString = "Driver={SQLite3};Database=" + m_file.string() + ";";
    }
    // The second argument is the login time-out in seconds.
    m_session = ado::provider::OpenOdbcSession(m_connectionString, 10);
  }

  void TearDown() override {
    for (const auto& table : m_tables) {
      // A failed drop is swallowed, so the remaining tables are still dropped and teardown cannot
      // fail the test.
      try {
        Exec(*m_session, "DROP TABLE " + table);
      } catch (const ado::Error&) {
      }
    }
    m_session.reset();
    // Only the SQLite branch sets m_file, so PostgreSQL runs remove nothing.
    if (!m_file.empty()) std::filesystem::remove(m_file);
  }

  bool IsPg() const { return GetParam() == OdbcBackend::PostgreSql; }

  // A table dropped after the test; the name is unique across test processes.
  std::string NewTable(const std::string& stem, const std::string& columns) {
    const std::string name = UniqueName(stem);
    // The name is recorded only after CREATE succeeds. If Exec throws, TearDown never tries to
    // drop a table that does not exist.
    Exec(*m_session, "CREATE TABLE " + name + " (" + columns + ")");
    m_tables.push_back(name);
    return name;
  }

  std::string m_connectionString;
  std::filesystem::path m_file;
  std::unique_ptr<ado::provider::Session> m_session;
  std::vector<std::string> m_tables;
};

TEST_P(OdbcBackendTest, SyntaxErrorGivesDiagnosticTextWithSqlState) {
  try {
    Query(*m_session, "SELEC 1 FROMM nowhere");
    FAIL() << "no error";
  } catch (const ado::Error& e) {
    const std::string text = e.what();
    // The text must start with a bracketed five-character SQLSTATE and a space, then mention
    // "syntax" in any case. For PostgreSQL, rfind(..., 0) == 0 also checks that the code is 42601.
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(^\[[0-9A-Z]{5}\] .*syntax)", std::regex::icase))) << text;
    if (IsPg()) {
      EXPECT_EQ(text.rfind("[42601]", 0), 0u) << text;
    }
  }
  // The session stays usable after the failure.
  EXPECT_EQ(Query(*m_session, "SELECT 7").At(0, 0).AsInt64(), 7);
}

TEST_P(OdbcBackendTest, ProviderNameAndVersionComeFromTheDriver) {
  // The driver-reported name must contain the driver's own name, chosen per backend.
  EXPECT_NE(m_session->ProviderName().find(IsPg() ? "psqlodbc" : "sqlite"), std::string::npos)
      << m_session->ProviderName();
  EXPECT_FALSE(m_session->Version().empty());
}

TEST_P(OdbcBackendTest, JapaneseNamesAndValuesRoundTrip) {
  const std::string table = NewTable("顧客", "\"名前\" varchar(20), \"備考\" varchar(200)");
  const std::string name = "山田太郎";
  const std::string note = "ｶﾅ・漢字・\xF0\xA0\xAE\xB7野家";  // includes a character outside the BMP
  Exec(*m_session, "INSERT INTO " + table + " VALUES ('" + name + "', '" + note + "')");

  const OdbcResult result = Query(*m_session, "SELECT \"名前\", \"備考\" FROM " + table);
  ASSERT_EQ(result.Rows(), 1u);
  EXPECT_EQ(result.fields[0].name, "名前");
  EXPECT_EQ(result.fields[1].name, "備考");
  EXPECT_EQ(result.At(0, 0).Kind(), VariantKind::String);
  EXPECT_EQ(result.At(0, 0).Text(), name);
  EXPECT_EQ(result.At(0, 1).Text(), note);

  // Tables() returns a flat rowset of four values per row. Row r starts at index r * 4, its table
  // name is at offset 2 and its type at offset 3.
  const ado::provider::Rowset tables = m_session->Tables();
  ASSERT_EQ(tables.fields.size(), 4u);
  EXPECT_EQ(tables.fields[2].name, "TABLE_NAME");
  bool found = false;
  for (size_t r = 0; r < tables.values.size() / 4; ++r) {
    if (tables.values[r * 4 + 2].Text() == table) {
      found = true;
      EXPECT_EQ(tables.values[r * 4 + 3].Text(), "TABLE");
    }
  }
  EXPECT_TRUE(found) << table;
}

TEST_P(OdbcBackendTest, ColumnsSchemaReportsTypesNullabilityAndLengths) {
  const std::string table = NewTable("schema_cols", "id integer NOT NULL, label varchar(30), amount double precision");
  // Columns() uses the same flat layout, eight values per row. Offsets 2 and 3 are table and
  // column, and 5, 6 and 7 are nullability, ADO type and maximum length.
  const ado::provider::Rowset columns = m_session->Columns();
  const size_t width = columns.fields.size();
  ASSERT_EQ(width, 8u);
  EXPECT_EQ(columns.fields[5].name, "IS_NULLABLE");
  EXPECT_EQ(columns.fields[6].name, "DATA_TYPE");
  EXPECT_EQ(columns.fields[7].name, "CHARACTER_MAXIMUM_LENGTH");
  struct Expected {
    const char* column;
    int type;
    bool nullable;
    long long length;  // -1: Null
  };
  const std::vector<Expected> expected = {
      {"id", ado::adInteger, false, -1},
      {"label", IsPg() ? ado::adVarWChar : ado::adVarChar, true, 30},
      {"amount", ado::adDouble, true, -1},
  };
  for (const auto& e : expected) {
    bool found = false;
    for (size_t r = 0; r < columns.values.size() / width; ++r) {
      const ado::Variant* row = &columns.values[r * width];
      // The rowset covers every table, so rows of other tables or columns are skipped. found
      // proves the wanted row was there.
      if (row[2].Text() != table || row[3].Text() != e.column) continue;
      found = true;
      EXPECT_EQ(row[5].Kind(), VariantKind::Bool);
      EXPECT_EQ(row[5].AsBool(), e.nullable) << e.column;
      EXPECT_EQ(row[6].Kind(), VariantKind::I2);
      EXPECT_EQ(row[6].AsInt64(), e.type) << e.column;
      if (e.length < 0) {
        EXPECT_TRUE(row[7].IsNull()) << e.column;
      } else {
        EXPECT_EQ(row[7].AsInt64(), e.length) << e.column;
      }
    }
    EXPECT_TRUE(found) << e.column;
  }
}

// Block fetching must give the same rows, in order, as one row per fetch; the
// long column forces the one-row mode, and an odd maxRows splits rowsets.
TEST_P(OdbcBackendTest, BlockFetchingMatchesRowByRowFetching) {
    const std::string table = NewTable("blocks", "id integer, label varchar(40), amount double precision, note text");
  // Row g has a NULL label when g % 7 == 0 and a NULL amount when g % 5 == 0, so g = 35 has both.
  // Its note holds g % 300 characters, so g = 300 has an empty note.
  const int rows = 10000;
  if (IsPg()) {
    Exec(*m_session, "INSERT INTO " + table +
                         " SELECT g, CASE WHEN g % 7 = 0 THEN NULL ELSE 'label-' || g END, "
                         "CASE WHEN g % 5 = 0 THEN NULL ELSE g * 0.5 END, repeat('n', g % 300) "
                         "FROM generate_series(1, " + std::to_string(rows) + ") g");
  } else {
    // hex(zeroblob(150)) yields 300 characters, enough for substr to cut any length from 0 to 299.
    Exec(*m_session, "WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s WHERE g < " +
                         std::to_string(rows) + ") INSERT INTO " + table +
                         " SELECT g, CASE WHEN g % 7 = 0 THEN NULL ELSE 'label-' || g END, "
                         "CASE WHEN g % 5 = 0 THEN NULL ELSE g * 0.5 END, substr(hex(zeroblob(150)), 1, g % 300) FROM s");
  }
  const std::string order = " FROM " + table + " ORDER BY id";
  // With maxRows 7, the 10000 rows split into 1428 full blocks and a last block of 4.
  const OdbcResult blocks = Query(*m_session, "SELECT id, label, amount" + order, 7);
  // Adding the long note column is what makes this query fetch one row at a time.
  const OdbcResult single = Query(*m_session, "SELECT id, label, amount, note" + order, 256);
  // Only integer and double columns, so nothing can come back cut.
  const OdbcResult fixed = Query(*m_session, "SELECT id, amount" + order, 300);
  // Bounded text is bound only where cut cells can be re-read (psqlODBC, not
  // SQLite's driver); SQLite's cells are all read as text, whatever class
  // each one holds, so its driver fetches row by row.
  if (IsPg()) {
    EXPECT_GT(fixed.rowsPerFetch, 1u);
    EXPECT_GT(blocks.rowsPerFetch, 1u);
  }
  EXPECT_EQ(single.rowsPerFetch, 1u);
  ASSERT_EQ(fixed.Rows(), static_cast<size_t>(rows));
  for (size_t r = 0; r < fixed.Rows(); ++r) {
    ASSERT_EQ(fixed.At(r, 0), single.At(r, 0)) << r;
    // fixed has no label column, so its column 1 (amount) matches column 2 of single.
    ASSERT_EQ(fixed.At(r, 1), single.At(r, 2)) << r;
  }
  ASSERT_EQ(blocks.Rows(), static_cast<size_t>(rows));
  ASSERT_EQ(single.Rows(), static_cast<size_t>(rows));
  for (size_t r = 0; r < blocks.Rows(); ++r) {
    for (size_t c = 0; c < 3; ++c) {
      ASSERT_EQ(blocks.At(r, c), single.At(r, c)) << "row " << r << " column " << c;
    }
    // ORDER BY id with ids starting at 1 puts id r + 1 in row r.
    const long long id = static_cast<long long>(r) + 1;
    ASSERT_EQ(blocks.At(r, 0).AsInt64(), id);
    ASSERT_EQ(blocks.At(r, 1).IsNull(), id % 7 == 0) << r;
    ASSERT_EQ(blocks.At(r, 2).IsNull(), id % 5 == 0) << r;
    ASSERT_EQ(single.At(r, 3).Text().size(), static_cast<size_t>(id % 300)) << r;
  }
  EXPECT_EQ(blocks.At(0, 1).Text(), "label-1");
  // Row 2 holds id 3, which is not a multiple of 5, so amount is 3 * 0.5 = 1.5.
  EXPECT_DOUBLE_EQ(blocks.At(2, 2).AsDouble(), 1.5);
}

// A value longer than a long chunk is read whole with repeated SQLGetData calls.
TEST_P(OdbcBackendTest, LongValuesAreReadWhole) {
  const OdbcResult result = Query(*m_session, IsPg() ? "SELECT repeat('あいう', 100000)::text"
                                                     : "SELECT replace(hex(zeroblob(100000)), '00', 'あいう')");
  ASSERT_EQ(result.Rows(), 1u);
  const std::string& text = result.At(0, 0).Text();
  // Both backends build 100000 copies of three characters, each three bytes in UTF-8. For SQLite,
  // each of the 100000 "00" pairs from hex() becomes one copy. That gives 300000 characters, or
  // 900000 bytes.
  ASSERT_EQ(text.size(), 300000u * 3);
  EXPECT_EQ(text.substr(text.size() - 9), "あいう");
}

TEST_P(OdbcBackendTest, BatchAnswersWithTheFirstResultSetAndNoCursorForStatements) {
  const std::string table = NewTable("batch", "id integer");
  // A statement with no result set yields no cursor, even an UPDATE that matches no row.
  EXPECT_EQ(m_session->Execute("INSERT INTO " + table + " VALUES (1)", 30), nullptr);
  EXPECT_EQ(m_session->Execute("UPDATE " + table + " SET id = 2 WHERE id = 99", 30), nullptr);
  const OdbcResult empty = Query(*m_session, "SELECT id FROM " + table + " WHERE id > 100");
  // An empty result still describes its column.
  EXPECT_EQ(empty.fields.size(), 1u);
  EXPECT_EQ(empty.Rows(), 0u);
  if (IsPg()) {
    // The INSERT has no result set, so the answer is the SELECT's. It counts 2: the rows 1 and 5,
    // since the UPDATE changed nothing.
    const OdbcResult batch = Query(*m_session, "INSERT INTO " + table + " VALUES (5); SELECT count(*) FROM " + table);
    ASSERT_EQ(batch.Rows(), 1u);
    EXPECT_EQ(batch.At(0, 0).AsInt64(), 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, OdbcBackendTest, ::testing::Values(OdbcBackend::PostgreSql, OdbcBackend::Sqlite),
                         [](const auto& info) { return info.param == OdbcBackend::PostgreSql ? "PostgreSql" : "Sqlite"; });

// SQLite does not enforce declared sizes: a bound cell that comes back cut is
// read again whole, and text with NULs or broken UTF-8 arrives without a crash.
class OdbcSqliteTest : public OdbcBackendTest {};

TEST_P(OdbcSqliteTest, ValuesLongerThanTheirDeclaredSizeAreNotCut) {
  const std::string table = NewTable("narrow", "id integer, code varchar(4)");
  // varchar(4) accepts 10 and 5000 characters, so bound buffers sized from the declared length
  // come back cut and must be re-read.
  Exec(*m_session, "INSERT INTO " + table + " VALUES (1, 'abcdefghij'), (2, 'xy'), (3, '" + std::string(5000, 'z') + "')");
  const OdbcResult result = Query(*m_session, "SELECT id, code FROM " + table + " ORDER BY id");
  ASSERT_EQ(result.Rows(), 3u);
  EXPECT_EQ(result.At(0, 1).Text(), "abcdefghij");
  EXPECT_EQ(result.At(1, 1).Text(), "xy");
  EXPECT_EQ(result.At(2, 1).Text(), std::string(5000, 'z'));
}

TEST_P(OdbcSqliteTest, NulBytesAndBrokenUtf8DoNotCrash) {
  // The first two columns are text cast from byte strings holding a NUL or invalid UTF-8. The
  // third stays a blob.
  const OdbcResult result = Query(*m_session, "SELECT CAST(x'610062' AS TEXT), CAST(x'41FFFE42C3' AS TEXT), x'00FF41'");
  ASSERT_EQ(result.Rows(), 1u);
  // Only the text columns must become valid UTF-8 and keep their leading 'A'. The blob must come
  // back byte for byte, NUL included, which is why the expected string has an explicit length of
  // 3.
  for (size_t c = 0; c < 2; ++c) EXPECT_TRUE(IsValidUtf8(result.At(0, c).Text())) << c;
  EXPECT_EQ(result.At(0, 1).Text().front(), 'A');
  EXPECT_EQ(result.At(0, 2).Kind(), VariantKind::Binary);
  EXPECT_EQ(result.At(0, 2).Text(), std::string("\0\xFF" "A", 3));
}

// Without a fourth parameter here, the suite would get googletest's numeric name suffix instead of
// "Sqlite".
INSTANTIATE_TEST_SUITE_P(Drivers, OdbcSqliteTest, ::testing::Values(OdbcBackend::Sqlite),
                         [](const auto&) { return "Sqlite"; });

}  // namespace
}  // namespace vantrel::test
