// Statements of every kind through the session on the ODBC backends: data-
// modifying WITH, RETURNING, SELECT INTO, EXPLAIN, SHOW, CALL, DO and texts of
// several statements run, answer with their rows and change what they change.
// On PostgreSQL queries stream from a server-side cursor, which the server
// refuses for most of these; SQLite through ODBC runs the ones it knows.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "db/AdoDatabase.h"
#include "db/ado/Recordset.h"
#include "tests/session/SessionTestSupport.h"

namespace {

using session_test::MakeSqliteFile;
using session_test::PgServer;
using session_test::TempFolder;
using session_test::UniqueName;

enum class Backend { SqliteOdbc, PgOdbc };

void PrintTo(Backend backend, std::ostream* out) { *out << (backend == Backend::SqliteOdbc ? "SqliteOdbc" : "PgOdbc"); }

std::string BackendName(const testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::SqliteOdbc ? "SqliteOdbc" : "PgOdbc";
}

// Every "{t}" of text replaced by table.
std::string WithTable(std::string text, const std::string& table) {
  for (size_t at = text.find("{t}"); at != std::string::npos; at = text.find("{t}", at + table.size())) {
    text.replace(at, 3, table);
  }
  return text;
}

class StatementKindsTest : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    std::string dataSource;
    if (GetParam() == Backend::SqliteOdbc) {
      const std::string file = m_folder / "kinds.db";
      ASSERT_EQ(MakeSqliteFile(file, "pragma user_version = 1;"), "");
      dataSource = "Driver={SQLite3};Database=" + file + ";";
      m_table = "kinds";
    } else {
      const auto server = PgServer::FromEnvironment();
      if (!server) GTEST_SKIP() << "no test PostgreSQL server (VANTREL_PG_ODBC is not set)";
      dataSource = server->odbc;
      m_table = UniqueName("kinds");
    }
    m_db = std::make_unique<CAdoDatabase>();
    m_db->Create();
    ASSERT_EQ(m_db->ConnectODBC(dataSource.c_str(), "", "", ""), 1) << m_db->GetError();
    Exec("create table {t} (n integer)");
    if (IsPostgres()) Exec("create procedure {t}_add(v integer) language sql as $$insert into {t} values (v)$$");
  }

  void TearDown() override {
    if (!m_db || !IsPostgres()) return;
    Exec("drop procedure if exists {t}_add; drop table if exists {t}_copy; drop table if exists {t}");
  }

  bool IsPostgres() const { return GetParam() == Backend::PgOdbc; }

  void Exec(const std::string& sql) {
    const std::string text = WithTable(sql, m_table);
    m_db->ExecSQL(text.c_str());
    EXPECT_STREQ(m_db->GetError(), "") << text;
  }

  // The first column of the answer's rows, as text; empty when the answer
  // has no rows or no result.
  std::vector<std::string> Rows(const std::string& sql) {
    const std::string text = WithTable(sql, m_table);
    RecordsetPtr rows = m_db->ExecSQL(text.c_str());
    EXPECT_STREQ(m_db->GetError(), "") << text;
    std::vector<std::string> values;
    for (; rows && rows->IsOpen() && !rows->IsEOF(); rows->MoveNext()) values.push_back(rows->ValueAt(0).ToString());
    if (rows) {
      EXPECT_EQ(rows->ErrorText(), "") << text;
    }
    return values;
  }

  TempFolder m_folder;
  std::string m_table;
  std::unique_ptr<CAdoDatabase> m_db;
};

TEST_P(StatementKindsTest, EveryKindRunsAndAnswersWithItsRows) {
  struct Case {
    std::string text;
    bool sqlite;                     // SQLite knows the statement too
    std::vector<std::string> rows;   // {"*"}: some rows, whatever they hold
    std::string check;               // a query; empty: the sum of the table
    std::string checked;             // the check's answer afterwards
  };
  const Case cases[] = {
      {"with x as (select 9 as n) insert into {t} select n from x", true, {}, {}, "15"},
      {"WITH x AS (SELECT 9 AS n) INSERT INTO {t} SELECT n FROM x RETURNING n", true, {"9"}, {}, "15"},
      {"with x as (select 2 as n) update {t} set n = 20 where n in (select n from x)", true, {}, {}, "24"},
      {"with x as (select 2 as n) update {t} set n = 20 where n in (select n from x) returning n", true, {"20"}, {}, "24"},
      {"with x as (select 3 as n) delete from {t} where n in (select n from x)", true, {}, {}, "3"},
      {"/* gone */ with x as (select 3 as n) delete from {t} where n in (select n from x) returning n;", true, {"3"}, {},
       "3"},
      // SQLite's ODBC driver runs it but gives rows only to a text that starts
      // as a query does (SELECT, WITH, ...).
      {"insert into {t} values (4) returning n", false, {"4"}, {}, "10"},
      {"select n from {t} where n = 2 for update", false, {"2"}, {}, "6"},
      {"select n * 2 as n into {t}_copy from {t}", false, {}, "select sum(n) from {t}_copy", "12"},
      {"explain select n from {t}", true, {"*"}, {}, "6"},
      {"show standard_conforming_strings", false, {"on"}, {}, "6"},
      {"call {t}_add(7)", false, {}, {}, "13"},
      {"do $$begin insert into {t} values (5); end$$", false, {}, {}, "11"},
      {"insert into {t} values (8); select sum(n) from {t}", true, {"14"}, {}, "14"},
      {"select 1; select 2", true, {"1"}, {}, "6"},
      {"select n from {t} order by n", true, {"1", "2", "3"}, {}, "6"},
      {"with x as (select n from {t}) select n from x order by n desc;", true, {"3", "2", "1"}, {}, "6"},
  };
  for (const Case& c : cases) {
    if (!c.sqlite && !IsPostgres()) continue;
    SCOPED_TRACE(c.text);
    Exec("delete from {t}; insert into {t} values (1); insert into {t} values (2); insert into {t} values (3)");
    const std::vector<std::string> rows = Rows(c.text);
    if (c.rows == std::vector<std::string>{"*"}) {
      EXPECT_FALSE(rows.empty());
    } else {
      EXPECT_EQ(rows, c.rows);
    }
    EXPECT_EQ(Rows(c.check.empty() ? "select sum(n) from {t}" : c.check), std::vector<std::string>{c.checked});
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, StatementKindsTest, testing::Values(Backend::SqliteOdbc, Backend::PgOdbc),
                         BackendName);

}  // namespace
