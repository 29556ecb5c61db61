// Which ODBC failures mean that the connection is gone: a diagnostic of
// SQLSTATE class 08 or a server's notice that it ended the session, or a
// statement whose connection the driver reports dead. Ordinary SQL errors and
// a cancel never count.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/ado/Provider.h"
#include "db/ado/odbc/OdbcDiagnostics.h"
#include "db/ado/odbc/OdbcProvider.h"
#include "tests/odbc/OdbcTestSupport.h"
#include "tests/support/db/PgServer.h"

namespace vantrel::test {
namespace {

using ado::odbc::OdbcDiagnosticRecord;
using ado::odbc::OdbcDiagnostics;

struct StatesCase {
  std::vector<std::string> states;
  bool lost;
};

TEST(OdbcConnectionLostTest, SqlStatesThatMeanALostConnection) {
  const StatesCase cases[] = {
      {{"08S01"}, true},           // communication link failure
      {{"08003"}, true},           // connection not open
      {{"08006"}, true},           // connection failure
      {{"01000", "08S01"}, true},  // behind a warning
      {{"42601"}, false},          // syntax error
      {{"HY000"}, false},
      {{"HY008"}, false},  // cancelled
      {{"57014"}, false},  // the server cancelled the statement
      {{"57P01"}, true},   // the server ended the session: an administrator's command
      {{"57P02"}, true},   // or a crash of another backend
      {{"S0800"}, false},  // "08" elsewhere in the state
      {{}, false},
  };
  for (const StatesCase& c : cases) {
    std::vector<OdbcDiagnosticRecord> records;
    for (const std::string& state : c.states) records.push_back({state, 0, "message with [08S01] in it"});
    EXPECT_EQ(OdbcDiagnostics::MeansConnectionLost(records), c.lost) << ::testing::PrintToString(c.states);
  }
}

// What a statement on the session throws: its text and whether it says the
// connection is gone. No error: empty text.
struct Failure {
  std::string text;
  bool lost = false;
};

Failure Fail(ado::provider::Session& session, const std::string& sql) {
  try {
    Query(session, sql);
  } catch (const ado::Error& e) {
    return {e.what(), e.ConnectionLost()};
  }
  return {};
}

TEST(OdbcConnectionLostTest, AServerThatEndsTheSessionIsALostConnectionASyntaxErrorIsNot) {
  const auto server = PgServer::FromEnvironment();
  if (!server) GTEST_SKIP() << "VANTREL_PG_ODBC is not set (run scripts/pg-test-server start)";
  auto session = ado::provider::OpenOdbcSession(server->OdbcConnectionString(), 10);
  auto killer = ado::provider::OpenOdbcSession(server->OdbcConnectionString(), 10);

  const Failure syntax = Fail(*session, "selec 1");
  EXPECT_NE(syntax.text.find("[42601]"), std::string::npos) << syntax.text;
  EXPECT_FALSE(syntax.lost);
  const Failure missing = Fail(*session, "select * from no_such_table_of_this_test");
  EXPECT_FALSE(missing.text.empty());
  EXPECT_FALSE(missing.lost);

  const long long pid = Query(*session, "select pg_backend_pid()").At(0, 0).AsInt64();
  ASSERT_TRUE(Query(*killer, "select pg_terminate_backend(" + std::to_string(pid) + ", 5000)").At(0, 0).AsBool());

  // The first failure carries the server's reason (the driver also marks
  // the connection dead); after that the driver answers with class 08.
  const Failure first = Fail(*session, "select 1");
  EXPECT_FALSE(first.text.empty());
  EXPECT_TRUE(first.lost) << first.text;
  const Failure second = Fail(*session, "select 1");
  EXPECT_NE(second.text.find("[08"), std::string::npos) << second.text;
  EXPECT_TRUE(second.lost) << second.text;
  EXPECT_NO_THROW(session->Close());
}

}  // namespace
}  // namespace vantrel::test
