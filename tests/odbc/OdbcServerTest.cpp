// The ODBC provider against a PostgreSQL server: types, binary data, a server
// that is down or unresponsive, a link lost while reading, Cancel, and a DSN.

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "db/ado/DataTypes.h"
#include "db/ado/odbc/OdbcProvider.h"
#include "tests/odbc/OdbcTestSupport.h"
#include "tests/support/db/PgServer.h"

namespace vantrel::test {
namespace {

using ado::VariantKind;

class OdbcPgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto server = PgServer::FromEnvironment();
    if (!server) GTEST_SKIP() << "VANTREL_PG_ODBC is not set (run scripts/pg-test-server start)";
    m_server.emplace(std::move(*server));
  }
  std::unique_ptr<ado::provider::Session> Open() {
    return ado::provider::OpenOdbcSession(m_server->OdbcConnectionString(), 10);
  }
  std::optional<PgServer> m_server;
};

// A listening socket on 127.0.0.1 that never answers, or (closed) a port
// where nothing listens.
class LocalSocket {
 public:
  explicit LocalSocket(bool listen) {
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    if (listen) {
      ::listen(m_fd, 8);
    } else {
      close(m_fd);
      m_fd = -1;
    }
  }
  ~LocalSocket() {
    if (m_fd >= 0) close(m_fd);
  }
  int Port() const { return m_port; }

 private:
  int m_fd = -1;
  int m_port = 0;
};

std::string WithPort(const std::string& connectionString, int port, const std::string& current) {
  std::string result = connectionString;
  const std::string from = "Port=" + current + ";";
  result.replace(result.find(from), from.size(), "Port=" + std::to_string(port) + ";");
  return result;
}

TEST_F(OdbcPgTest, SqlTypesMapToAdoTypesAndVariantKinds) {
  auto session = Open();
  struct Case {
    const char* expression;
    int adoType;
    VariantKind kind;
    const char* text;  // Text() for text kinds, else nullptr
  };
  const std::vector<Case> cases = {
      {"CAST(12 AS smallint)", ado::adSmallInt, VariantKind::I2, nullptr},
      {"CAST(12 AS integer)", ado::adInteger, VariantKind::I4, nullptr},
      {"CAST(12 AS bigint)", ado::adBigInt, VariantKind::I8, nullptr},
      {"CAST(12 AS real)", ado::adSingle, VariantKind::R4, nullptr},
      {"CAST(12 AS double precision)", ado::adDouble, VariantKind::R8, nullptr},
      {"CAST(-12.3400 AS numeric(10,4))", ado::adNumeric, VariantKind::Decimal, "-12.3400"},
      {"CAST(12345678901234567890.5 AS numeric)", ado::adNumeric, VariantKind::Decimal, "12345678901234567890.5"},
      // Longer than psqlODBC describes an unsized numeric: the cut cell is re-read.
      {"CAST(repeat('9', 100) AS numeric)", ado::adNumeric, VariantKind::Decimal,
       "9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"},
      {"CAST('ab' AS varchar(10))", ado::adVarWChar, VariantKind::String, "ab"},
      {"CAST('ab' AS char(3))", ado::adWChar, VariantKind::String, "ab "},
      {"CAST('ab' AS text)", ado::adLongVarWChar, VariantKind::String, "ab"},
      {"CAST(decode('00ff41', 'hex') AS bytea)", ado::adLongVarBinary, VariantKind::Binary, "\0\xFF" "A"},
      {"CAST('2024-02-29' AS date)", ado::adDBDate, VariantKind::Date, nullptr},
      {"CAST('2024-02-29 13:14:15.25' AS timestamp)", ado::adDBTimeStamp, VariantKind::Date, nullptr},
      {"CAST('a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11' AS uuid)", ado::adGUID, VariantKind::Guid,
       "{A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    const OdbcResult result = Query(*session, std::string("SELECT ") + c.expression + " AS v, CAST(NULL AS integer) AS n");
    ASSERT_EQ(result.Rows(), 1u);
    EXPECT_EQ(result.fields[0].type, c.adoType);
    EXPECT_EQ(result.At(0, 0).Kind(), c.kind);
    if (c.text) {
      EXPECT_EQ(result.At(0, 0).Text(), std::string(c.text, c.kind == VariantKind::Binary ? 3 : std::strlen(c.text)));
    } else if (c.kind != VariantKind::Date) {
      EXPECT_DOUBLE_EQ(result.At(0, 0).AsDouble(), 12.0);
    }
    EXPECT_TRUE(result.At(0, 1).IsNull());
    EXPECT_NE(result.fields[1].attributes & ado::adFldMayBeNull, 0);
  }
  const OdbcResult stamp = Query(*session, "SELECT CAST('2024-02-29 13:14:15.25' AS timestamp)");
  const ado::DateTime& t = stamp.At(0, 0).Date();
  EXPECT_EQ(t.year, 2024);
  EXPECT_EQ(t.month, 2);
  EXPECT_EQ(t.day, 29);
  EXPECT_EQ(t.hour, 13);
  EXPECT_EQ(t.second, 15);
  EXPECT_EQ(t.nanosecond, 250000000);
}

// Object and transaction ids are unsigned 32-bit values: the driver says so,
// and they arrive whole rather than as negative numbers.
TEST_F(OdbcPgTest, UnsignedColumnsArriveExactly) {
  const OdbcResult result = Query(
      *Open(), "SELECT CAST(4294967295 AS oid) AS o, CAST('4294967295' AS xid) AS x, CAST(2147483648 AS oid) AS half");
  ASSERT_EQ(result.Rows(), 1u);
  for (size_t column = 0; column < 2; ++column) {
    EXPECT_EQ(result.At(0, column), ado::Variant::FromUI4(4294967295u)) << column;
    EXPECT_EQ(result.At(0, column).ToString(), "4294967295") << column;
  }
  EXPECT_EQ(result.fields[0].type, ado::adUnsignedInt);
  EXPECT_EQ(result.At(0, 2).AsInt64(), 2147483648LL);
}

// psqlODBC sends booleans as the characters 1 and 0 unless asked otherwise;
// the layer asks, and a setting of the user's own still wins.
TEST_F(OdbcPgTest, BooleansArriveAsBooleans) {
  const OdbcResult result = Query(*Open(), "SELECT true AS t, false AS f, CAST(NULL AS boolean) AS n");
  ASSERT_EQ(result.Rows(), 1u);
  for (size_t column = 0; column < 3; ++column) EXPECT_EQ(result.fields[column].type, ado::adBoolean) << column;
  EXPECT_EQ(result.At(0, 0), ado::Variant::FromBool(true));
  EXPECT_EQ(result.At(0, 1), ado::Variant::FromBool(false));
  EXPECT_TRUE(result.At(0, 2).IsNull());

  auto asChar = ado::provider::OpenOdbcSession(m_server->OdbcConnectionString() + "BoolsAsChar=1;", 10);
  EXPECT_EQ(Query(*asChar, "SELECT true AS t").At(0, 0).Kind(), VariantKind::String);
}

// The TCP keep-alive idle time of this process's sockets to the server.
std::vector<int> KeepAliveIdleTimesTo(const std::string& port) {
  std::vector<int> times;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    int fd = -1;
    try {
      fd = std::stoi(entry.path().filename().string());
    } catch (const std::exception&) {
      continue;
    }
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET) continue;
    if (std::to_string(ntohs(peer.sin_port)) != port) continue;
    int enabled = 0;
    int idle = 0;
    socklen_t size = sizeof enabled;
    getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &enabled, &size);
    size = sizeof idle;
    getsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, &size);
    times.push_back(enabled ? idle : -1);
  }
  return times;
}

TEST_F(OdbcPgTest, ConnectionsProbeADeadPeerUnlessTheUserSaysOtherwise) {
  auto session = Open();
  EXPECT_EQ(KeepAliveIdleTimesTo(m_server->Port()), std::vector<int>{30});
  auto own = ado::provider::OpenOdbcSession(m_server->OdbcConnectionString() + "KeepaliveTime=77;", 10);
  std::vector<int> times = KeepAliveIdleTimesTo(m_server->Port());
  std::sort(times.begin(), times.end());
  EXPECT_EQ(times, (std::vector<int>{30, 77}));
}

TEST_F(OdbcPgTest, NulBytesAndBrokenUtf8AreValuesOrErrorsNeverCrashes) {
  auto session = Open();
  const std::string table = UniqueName("bytes");
  Exec(*session, "CREATE TEMP TABLE " + table + " (id integer, b bytea, t varchar(20))");
  Exec(*session, "INSERT INTO " + table + " VALUES (1, decode('00c3286100', 'hex'), 'x'), (2, NULL, NULL)");
  const OdbcResult result = Query(*session, "SELECT b, t, encode(b, 'escape') FROM " + table + " ORDER BY id");
  ASSERT_EQ(result.Rows(), 2u);
  EXPECT_EQ(result.At(0, 0).Text(), std::string("\0\xC3(a\0", 5));
  EXPECT_TRUE(IsValidUtf8(result.At(0, 2).Text()));
  EXPECT_TRUE(result.At(1, 0).IsNull());

  // PostgreSQL refuses NUL and broken UTF-8 in text: an error, not a crash.
  for (const char* sql : {"SELECT convert_from(decode('c328', 'hex'), 'UTF8')", "SELECT chr(0)"}) {
    EXPECT_THROW(Query(*session, sql), ado::Error) << sql;
  }
  EXPECT_EQ(Query(*session, "SELECT 1").Rows(), 1u);
}

TEST_F(OdbcPgTest, ClosedPortFailsWithAnErrorText) {
  LocalSocket closed(false);
  try {
    ado::provider::OpenOdbcSession(WithPort(m_server->OdbcConnectionString(), closed.Port(), m_server->Port()), 5);
    FAIL() << "connected to a closed port";
  } catch (const ado::Error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("[08001]", 0), 0u) << e.what();
  }
}

// A server that accepts the TCP connection but never answers: the login
// time-out ends the attempt (without it this test would hang).
TEST_F(OdbcPgTest, UnresponsiveServerFailsWithinTheLoginTimeout) {
  LocalSocket silent(true);
  const auto connectionString = WithPort(m_server->OdbcConnectionString(), silent.Port(), m_server->Port());
  auto attempt = std::async(std::launch::async, [&] {
    try {
      ado::provider::OpenOdbcSession(connectionString, 2);
      return std::string("connected");
    } catch (const ado::Error& e) {
      return std::string(e.what());
    }
  });
  // Generous: only a missing time-out, not a slow machine, should fail this.
  ASSERT_EQ(attempt.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "no login time-out";
  const std::string text = attempt.get();
  EXPECT_EQ(text.rfind("[", 0), 0u) << text;
}

// Cancel from another thread interrupts a running statement: pg_sleep(30)
// ends with an error instead of a row.
TEST_F(OdbcPgTest, CancelFromAnotherThreadStopsARunningStatement) {
  auto session = Open();
  std::atomic<bool> finished{false};
  auto run = std::async(std::launch::async, [&] {
    std::string outcome;
    try {
      Query(*session, "SELECT pg_sleep(30)");
      outcome = "completed";
    } catch (const ado::Error& e) {
      outcome = e.what();
    }
    finished = true;
    return outcome;
  });
  // Repeat until it lands: the first Cancel may come before the statement runs.
  for (int i = 0; i < 100 && !finished; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    session->Cancel();
  }
  const std::string outcome = run.get();
  EXPECT_NE(outcome, "completed");
  EXPECT_EQ(outcome.rfind("[", 0), 0u) << outcome;
  // The session stays usable.
  EXPECT_EQ(Query(*session, "SELECT 3").At(0, 0).AsInt64(), 3);
}

TEST_F(OdbcPgTest, DsnFromOdbcIniConnects) {
  if (m_server->Dsn().empty() || std::getenv("ODBCINI") == nullptr) GTEST_SKIP() << "no ODBCINI / VANTREL_PG_DSN";
  auto session = ado::provider::OpenOdbcSession("DSN=" + m_server->Dsn() + ";", 10);
  EXPECT_EQ(Query(*session, "SELECT current_database()").At(0, 0).Text(), std::getenv("VANTREL_PG_DB"));
}

// The server stops while rows stream in (declare/fetch makes the driver go
// to the server for each block): an error text, no crash, and after a
// restart a new session works. Runs on a private server so that parallel
// tests keep theirs.
TEST_F(OdbcPgTest, LostConnectionWhileReadingGivesAnError) {
  // The source tree is also compiled in, for runs outside ctest's environment.
  setenv("VANTREL_SOURCE_DIR", VANTREL_TEST_SOURCE_DIR, 0);
  std::string error;
  auto server = PgServer::StartPrivate(&error);
  ASSERT_NE(server, nullptr) << error;
  const std::string connectionString = server->OdbcConnectionString() + "UseDeclareFetch=1;Fetch=100;";
  auto session = ado::provider::OpenOdbcSession(connectionString, 10);
  auto cursor = session->Execute("SELECT g, repeat('x', 100) FROM generate_series(1, 1000000) g", 30);
  ASSERT_NE(cursor, nullptr);
  std::vector<ado::Variant> values;
  ASSERT_GT(cursor->FetchBlock(values, 100), 0u);

  ASSERT_TRUE(server->Stop(&error)) << error;
  std::string failure;
  try {
    while (cursor->FetchBlock(values, 1000) > 0) {
    }
  } catch (const ado::Error& e) {
    failure = e.what();
  }
  EXPECT_FALSE(failure.empty()) << "read " << values.size() / 2 << " rows without an error";
  cursor.reset();
  EXPECT_NO_THROW(session->Close());

  ASSERT_TRUE(server->Start(&error)) << error;
  auto again = ado::provider::OpenOdbcSession(server->OdbcConnectionString(), 10);
  EXPECT_EQ(Query(*again, "SELECT 4").At(0, 0).AsInt64(), 4);
}

}  // namespace
}  // namespace vantrel::test
