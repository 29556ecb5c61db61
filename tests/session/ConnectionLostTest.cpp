// A connection that the server ends: the session notices it at the next
// statement, fetch or catalog call (IsConnectionLost), keeps the driver's
// text as its error, closes, and connects again. Failing SQL on a live
// connection never counts as a lost one, on a database file, SQLite through
// ODBC, PostgreSQL or MariaDB.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "db/AdoDatabase.h"
#include "db/ado/Recordset.h"
#include "tests/session/SessionTestSupport.h"
#include "tests/support/db/Backend.h"
#include "tests/support/db/MariaDbServer.h"

namespace {

using session_test::MakeSqliteFile;
using vantrel::test::Backend;
using session_test::PgServer;
using session_test::TempFolder;

class OrdinaryFailureTest : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    const std::string file = m_folder / "data.db";
    ASSERT_EQ(MakeSqliteFile(file, "create table t (x integer); insert into t values (1);"), "");
    int connected = 0;
    switch (GetParam()) {
      case Backend::SqliteFile:
        connected = m_db.ConnectAccess(file.c_str(), "Microsoft.Jet.OLEDB.4.0");
        break;
      case Backend::SqliteOdbc:
        connected = m_db.ConnectODBC(("Driver={SQLite3};Database=" + file).c_str(), "", "", "");
        break;
      case Backend::Postgres: {
        const auto server = PgServer::FromEnvironment();
        if (!server) GTEST_SKIP() << "no test PostgreSQL server (VANTREL_PG_ODBC is not set)";
        connected = m_db.ConnectODBC(server->odbc.c_str(), "", "", "");
        break;
      }
      case Backend::MariaDb: {
        const auto server = vantrel::test::MariaDbServer::FromEnvironment();
        if (!server) GTEST_SKIP() << "no test MariaDB server (VANTREL_TEST_MARIADB is not set)";
        connected = m_db.ConnectODBC(server->OdbcConnectionString().c_str(), "", "", "");
        break;
      }
    }
    ASSERT_EQ(connected, 1) << m_db.GetError();
  }

  TempFolder m_folder;
  CAdoDatabase m_db;
};

TEST_P(OrdinaryFailureTest, FailingSqlLeavesTheConnectionAlive) {
  for (const char* sql : {"selec 1", "select * from no_such_table_of_this_test"}) {
    EXPECT_EQ(m_db.ExecSQL(sql), nullptr);
    EXPECT_STRNE(m_db.GetError(), "") << sql;
    EXPECT_FALSE(m_db.IsConnectionLost()) << sql << ": " << m_db.GetError();
  }
  RecordsetPtr rows = m_db.ExecSQL("select 1 as one");
  ASSERT_NE(rows, nullptr) << m_db.GetError();
  EXPECT_EQ(rows->ValueAt(0).AsInt64(), 1);
  EXPECT_FALSE(m_db.IsConnectionLost());
}

INSTANTIATE_TEST_SUITE_P(Backends, OrdinaryFailureTest, vantrel::test::AllBackends(), vantrel::test::BackendName);

class ServerEndsTheSessionTest;

struct LostCase {
  const char* name;
  // Ends the session's backend (EndTheBackend) at its own moment and uses
  // the session; returns the error text the use left.
  std::function<std::string(ServerEndsTheSessionTest&)> use;
};

void PrintTo(const LostCase& c, std::ostream* out) { *out << c.name; }

class ServerEndsTheSessionTest : public testing::TestWithParam<LostCase> {
 protected:
  void SetUp() override {
    m_server = PgServer::FromEnvironment();
    if (!m_server) GTEST_SKIP() << "no test PostgreSQL server (VANTREL_PG_ODBC is not set)";
    ASSERT_EQ(m_db.ConnectODBC(m_server->odbc.c_str(), "", "", ""), 1) << m_db.GetError();
  }

 public:
  // Ends the session's backend from another connection and waits until it is gone.
  void EndTheBackend() {
    RecordsetPtr pid = m_db.ExecSQL("select pg_backend_pid()");
    ASSERT_NE(pid, nullptr) << m_db.GetError();
    CAdoDatabase killer;
    ASSERT_EQ(killer.ConnectODBC(m_server->odbc.c_str(), "", "", ""), 1) << killer.GetError();
    const std::string sql = "select pg_terminate_backend(" + pid->ValueAt(0).ToString() + ", 5000)";
    RecordsetPtr ended = killer.ExecSQL(sql.c_str());
    ASSERT_NE(ended, nullptr) << killer.GetError();
    ASSERT_TRUE(ended->ValueAt(0).AsBool());
  }

  std::optional<PgServer> m_server;
  CAdoDatabase m_db;
};

const LostCase kLostCases[] = {
    {"Statement",
     [](ServerEndsTheSessionTest& t) {
       t.EndTheBackend();
       EXPECT_EQ(t.m_db.ExecSQL("select 1"), nullptr);
       return std::string(t.m_db.GetError());
     }},
    {"FetchOfALaterBlock",
     [](ServerEndsTheSessionTest& t) {
       // More rows than the driver fetches at once: later blocks come from the server.
       RecordsetPtr rows = t.m_db.ExecSQL("select g from generate_series(1, 100000) g");
       EXPECT_NE(rows, nullptr) << t.m_db.GetError();
       if (rows == nullptr) return std::string();
       EXPECT_FALSE(t.m_db.IsConnectionLost());
       t.EndTheBackend();
       while (rows->MoveNext()) {
       }
       EXPECT_LT(rows->ValueAt(0).AsInt64(), 100000);
       return rows->ErrorText();
     }},
    {"Catalog",
     [](ServerEndsTheSessionTest& t) {
       t.EndTheBackend();
       EXPECT_EQ(t.m_db.GetTables(nullptr), nullptr);
       return std::string(t.m_db.GetError());
     }},
};

TEST_P(ServerEndsTheSessionTest, TheSessionNoticesAndTheSameValuesConnectAgain) {
  EXPECT_FALSE(m_db.IsConnectionLost());
  const std::string error = GetParam().use(*this);
  if (HasFatalFailure()) return;
  // The driver's own text, as for any failure.
  EXPECT_EQ(error.rfind("[", 0), 0u) << error;
  EXPECT_TRUE(m_db.IsConnectionLost()) << error;
  // The session still counts as connected until it is closed.
  EXPECT_TRUE(m_db.IsConnected());

  EXPECT_EQ(m_db.Close(), 1) << m_db.GetError();
  EXPECT_FALSE(m_db.IsConnectionLost());
  ASSERT_EQ(m_db.ConnectODBC(m_server->odbc.c_str(), "", "", ""), 1) << m_db.GetError();
  EXPECT_FALSE(m_db.IsConnectionLost());
  RecordsetPtr rows = m_db.ExecSQL("select 7");
  ASSERT_NE(rows, nullptr) << m_db.GetError();
  EXPECT_EQ(rows->ValueAt(0).AsInt64(), 7);
}

INSTANTIATE_TEST_SUITE_P(Uses, ServerEndsTheSessionTest, testing::ValuesIn(kLostCases),
                         [](const testing::TestParamInfo<LostCase>& info) { return std::string(info.param.name); });

}  // namespace
