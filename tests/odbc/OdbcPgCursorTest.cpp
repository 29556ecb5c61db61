// Which statements stream from psqlODBC's server-side cursor. The server's
// list of the session's open cursors (pg_cursors) tells, read while the
// statement's first rows are in and the rest still waits on the server.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/ado/odbc/OdbcProvider.h"
#include "tests/odbc/OdbcTestSupport.h"
#include "tests/support/db/PgServer.h"

namespace vantrel::test {
namespace {

// More rows than one fetch of the layer's cursor (10000) brings.
const std::string kBigSeries = "generate_series(1, 50000)";

class OdbcPgCursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto server = PgServer::FromEnvironment();
    if (!server) GTEST_SKIP() << "VANTREL_PG_ODBC is not set (run scripts/pg-test-server start)";
    m_server.emplace(std::move(*server));
  }
  std::unique_ptr<ado::provider::Session> Open(const std::string& extra = "") {
    return ado::provider::OpenOdbcSession(m_server->OdbcConnectionString() + extra, 10);
  }

  // Runs sql, whose rows are wanted in column stream_marker, and reads one
  // row; true when a cursor of the server holds the statement meanwhile. The
  // first row's value goes to firstValue.
  static bool Streams(ado::provider::Session& session, const std::string& sql, std::string* firstValue = nullptr) {
    std::unique_ptr<ado::provider::Cursor> cursor = session.Execute(sql, 30);
    EXPECT_NE(cursor, nullptr) << sql;
    if (!cursor) return false;
    std::vector<ado::Variant> values;
    EXPECT_EQ(cursor->FetchBlock(values, 1), 1u) << sql;
    if (firstValue != nullptr && !values.empty()) *firstValue = values.front().ToString();
    // Split so that this query's own cursor does not match.
    const OdbcResult open =
        Query(session, "SELECT count(*) FROM pg_cursors WHERE strpos(statement, 'stream' || '_marker') > 0");
    return open.Rows() == 1 && open.At(0, 0).AsInt64() > 0;
  }

  std::optional<PgServer> m_server;
};

// Queries stream; a data-modifying WITH runs (outside a cursor, which the
// server would refuse) and the next query streams again.
TEST_F(OdbcPgCursorTest, QueriesStreamAndOtherStatementsRunBetweenThem) {
  auto session = Open();
  const std::string table = UniqueName("cursor_log");
  Exec(*session, "CREATE TABLE " + table + " (n integer)");
  struct Step {
    std::string sql;
    bool streams;
    const char* firstValue;
  };
  const Step steps[] = {
      {"SELECT g AS stream_marker FROM " + kBigSeries + " g", true, "1"},
      {"WITH s AS (SELECT g FROM " + kBigSeries + " g) SELECT g AS stream_marker FROM s", true, "1"},
      {"WITH big AS (SELECT g FROM " + kBigSeries + " g), added AS (INSERT INTO " + table +
           " VALUES (7) RETURNING n) SELECT g + (SELECT n FROM added) AS stream_marker FROM big",
       false, "8"},
      {"SELECT g AS stream_marker FROM " + kBigSeries + " g;", true, "1"},
      {"INSERT INTO " + table + " VALUES (8); SELECT g AS stream_marker FROM " + kBigSeries + " g", false, "1"},
      {"SELECT g AS stream_marker FROM " + kBigSeries + " g ORDER BY g DESC", true, "50000"},
  };
  for (const Step& step : steps) {
    std::string first;
    EXPECT_EQ(Streams(*session, step.sql, &first), step.streams) << step.sql;
    EXPECT_EQ(first, step.firstValue) << step.sql;
  }
  EXPECT_EQ(Query(*session, "SELECT sum(n) FROM " + table).At(0, 0).AsInt64(), 15);
  Exec(*session, "DROP TABLE " + table);
}

// A cursor mode the user chose is left as it is for every statement: without
// it nothing streams, and with it the driver's refusal of a data-modifying
// WITH stays the server's answer.
TEST_F(OdbcPgCursorTest, TheUsersOwnCursorModeIsNotSwitched) {
  const std::string query = "SELECT g AS stream_marker FROM " + kBigSeries + " g";
  auto whole = Open("UseDeclareFetch=0;");
  EXPECT_FALSE(Streams(*whole, query));
  EXPECT_EQ(Query(*whole, "WITH x AS (SELECT 9 AS n) SELECT n FROM x").At(0, 0).AsInt64(), 9);

  auto streamed = Open("UseDeclareFetch=1;Fetch=100;");
  EXPECT_TRUE(Streams(*streamed, query));
  std::string error;
  try {
    Exec(*streamed, "WITH x AS (SELECT 9 AS n) INSERT INTO pg_temp.never SELECT n FROM x");
  } catch (const ado::Error& e) {
    error = e.what();
  }
  EXPECT_NE(error.find("syntax error"), std::string::npos) << error;
}

}  // namespace
}  // namespace vantrel::test
