// The session on real databases: a SQLite file opened as a database file,
// the throw-away PostgreSQL through its ODBC driver, once by a DSN-less
// connection string given as the data source and once by a DSN, and the
// throw-away MariaDB by a DSN-less string. Every test body runs on each
// backend; a server's runs are skipped when it was not started (scripts/test
// starts them).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "db/AdoDatabase.h"
#include "db/ado/DataTypes.h"
#include "db/ado/Recordset.h"
#include "db/SqlNames.h"
#include "tests/session/SessionTestSupport.h"
#include "tests/support/db/MariaDbServer.h"

namespace {

using session_test::MakeSqliteFile;
using session_test::PgServer;
using session_test::TempFolder;
using session_test::UniqueName;
using testing::AnyOf;
using testing::HasSubstr;
using vantrel::test::MariaDbServer;

constexpr const char* kFileProvider = "Microsoft.Jet.OLEDB.4.0";

enum class Backend { SqliteFile, PgConnectionString, PgDsn, MariaDb };

const char* BackendLabel(Backend backend) {
  switch (backend) {
    case Backend::SqliteFile:
      return "SqliteFile";
    case Backend::PgConnectionString:
      return "PgConnectionString";
    case Backend::PgDsn:
      return "PgDsn";
    case Backend::MariaDb:
      return "MariaDb";
  }
  return "Unknown";
}

void PrintTo(Backend backend, std::ostream* out) { *out << BackendLabel(backend); }

std::string BackendName(const testing::TestParamInfo<Backend>& info) { return BackendLabel(info.param); }

class BackendTest : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    if (GetParam() == Backend::SqliteFile) {
      m_file = m_folder / "売上.db";
      ASSERT_EQ(MakeSqliteFile(m_file, "pragma user_version = 1;"), "");
    } else if (GetParam() == Backend::MariaDb) {
      if (!MariaDbServer::FromEnvironment()) GTEST_SKIP() << "no test MariaDB server (VANTREL_TEST_MARIADB is not set)";
    } else if (!PgServer::FromEnvironment()) {
      GTEST_SKIP() << "no test PostgreSQL server (VANTREL_PG_ODBC is not set)";
    }
    m_db = std::make_unique<CAdoDatabase>();
    m_db->Create();
    ASSERT_EQ(ConnectBackend(*m_db), 1) << m_db->GetError();
    EXPECT_EQ(m_db->GetDBType(), GetParam() == Backend::SqliteFile ? DB_ACCESS : DB_ODBC);
    m_table = UniqueName("顧客_tbl");
    m_view = UniqueName("顧客一覧_v");
    Exec("create table " + Quoted(m_table) + " (id integer not null, 名前 varchar(40), amount numeric(10,2))");
    Exec("insert into " + Quoted(m_table) + " values (1, 'テスト太郎', 12.5)");
    Exec("insert into " + Quoted(m_table) + " values (2, NULL, NULL)");
    Exec("create view " + Quoted(m_view) + " as select id, 名前 from " + Quoted(m_table));
  }

  // The server's tables outlive the test; a test that ended its session
  // leaves the clean-up to a new one.
  void TearDown() override {
    if (GetParam() == Backend::SqliteFile || m_table.empty()) return;
    CAdoDatabase cleaner;
    if (!ConnectBackend(cleaner)) return;
    const auto quoted = [&cleaner](const std::string& name) {
      return sqlnames::QuoteIdentifier(name, sqlnames::QuoteStyle::DoubleQuotes, cleaner.IdentifierQuote());
    };
    cleaner.ExecSQL(("drop view if exists " + quoted(m_view)).c_str());
    cleaner.ExecSQL(("drop table if exists " + quoted(m_table)).c_str());
  }

  int ConnectBackend(CAdoDatabase& db) {
    if (GetParam() == Backend::SqliteFile) return db.ConnectAccess(m_file.c_str(), kFileProvider);
    if (GetParam() == Backend::MariaDb) {
      const auto maria = MariaDbServer::FromEnvironment();
      return db.ConnectODBC(maria->OdbcConnectionString().c_str(), maria->User().c_str(), maria->Password().c_str(), "");
    }
    const auto server = PgServer::FromEnvironment();
    if (GetParam() == Backend::PgConnectionString) {
      return db.ConnectODBC(server->odbc.c_str(), server->user.c_str(), server->password.c_str(), "");
    }
    const char* database = std::getenv("VANTREL_PG_DB");
    return db.ConnectODBC(server->dsn.c_str(), server->user.c_str(), server->password.c_str(),
                          database != nullptr ? database : "");
  }

  // A statement of kind 0 that must succeed.
  void Exec(const std::string& sql) {
    EXPECT_EQ(m_db->ExecSQL(sql.c_str()), nullptr);
    EXPECT_STREQ(m_db->GetError(), "") << sql;
  }

  // A name in the session's own identifier quotes.
  std::string Quoted(const std::string& name) const {
    return sqlnames::QuoteIdentifier(name, sqlnames::QuoteStyle::DoubleQuotes, m_db->IdentifierQuote());
  }

  TempFolder m_folder;
  std::string m_file;
  std::string m_table;
  std::string m_view;
  std::unique_ptr<CAdoDatabase> m_db;
};

TEST_P(BackendTest, StatementsAndFieldValuesWithJapaneseText) {
  RecordsetPtr rows = m_db->ExecSQL(("select id, 名前, amount from " + Quoted(m_table) + " order by id").c_str());
  ASSERT_NE(rows, nullptr) << m_db->GetError();
  ASSERT_FALSE(rows->IsEOF());
  EXPECT_EQ(m_db->GetFieldValue(rows, "id").AsInt64(), 1);
  EXPECT_EQ(m_db->GetFieldValue(rows, "名前").ToString(), "テスト太郎");
  EXPECT_DOUBLE_EQ(m_db->GetFieldValue(rows, "amount").AsDouble(), 12.5);
  EXPECT_STREQ(m_db->GetError(), "");

  EXPECT_TRUE(m_db->GetFieldValue(rows, "存在しない").IsNull());
  EXPECT_STRNE(m_db->GetError(), "");

  ASSERT_TRUE(rows->MoveNext());
  EXPECT_TRUE(m_db->GetFieldValue(rows, "名前").IsNull());
  EXPECT_TRUE(m_db->GetFieldValue(rows, "amount").IsNull());
  EXPECT_STREQ(m_db->GetError(), "");

  // A query with no rows: Null, and no error when the count is known.
  RecordsetPtr none = m_db->OpenRecordSet(("select id from " + Quoted(m_table) + " where id < 0").c_str());
  ASSERT_NE(none, nullptr) << m_db->GetError();
  EXPECT_TRUE(none->IsEOF());
  EXPECT_TRUE(m_db->GetFieldValue(none, "id").IsNull());
  if (none->RecordCount() == 0) {
    EXPECT_STREQ(m_db->GetError(), "");
  }

  // Failures carry the database's message.
  EXPECT_EQ(m_db->ExecSQL("insert into 存在しない表 values (1)"), nullptr);
  EXPECT_STRNE(m_db->GetError(), "");
  EXPECT_EQ(m_db->OpenRecordSet("select * from 存在しない表"), nullptr);
  EXPECT_STRNE(m_db->GetError(), "");
  // sysobjects exists only on SQL Server; other ODBC back ends list their
  // procedures from the driver's catalog.
  if (m_db->DBType() == DB_ODBC) {
    RecordsetPtr procedures = m_db->GetProcedures();
    ASSERT_NE(procedures, nullptr) << m_db->GetError();
    EXPECT_EQ(procedures->FieldIndex("name"), 0);
  } else {
    EXPECT_EQ(m_db->GetProcedures(), nullptr);
    EXPECT_STRNE(m_db->GetError(), "");
  }
}

TEST_P(BackendTest, UpdateThroughExecSqlIsSeenByTheNextQuery) {
  Exec("  update " + Quoted(m_table) + " set 名前 = '更新済み' where id = 2");
  RecordsetPtr rows = m_db->OpenEditRecordSet(("select 名前 from " + Quoted(m_table) + " where id = 2").c_str());
  ASSERT_NE(rows, nullptr) << m_db->GetError();
  EXPECT_EQ(m_db->GetFieldValue(rows, "名前").ToString(), "更新済み");
}

// The grid shows the rows of the first statement of a text that returns
// rows, whatever runs before or after it.
TEST_P(BackendTest, ExecSqlAnswersWithTheFirstRowsOfATextAfterRunningItAll) {
  const std::string table = Quoted(m_table);
  RecordsetPtr rows = m_db->ExecSQL(("insert into " + table + " values (3, '三', 3); select count(*) as n from " + table +
                                     "; delete from " + table + " where id = 3; select 'later' as n")
                                        .c_str());
  ASSERT_NE(rows, nullptr) << m_db->GetError();
  ASSERT_TRUE(rows->IsOpen());
  EXPECT_EQ(m_db->GetFieldValue(rows, "n").AsInt64(), 3);
  EXPECT_STREQ(m_db->GetError(), "");
  rows.reset();

  RecordsetPtr count = m_db->ExecSQL(("select count(*) as n from " + table).c_str());
  ASSERT_NE(count, nullptr) << m_db->GetError();
  EXPECT_EQ(m_db->GetFieldValue(count, "n").AsInt64(), 2);

  // Kind 0 without any rows stays null.
  Exec("update " + table + " set amount = 1 where id = 1; update " + table + " set amount = 2 where id = 2");
}

TEST_P(BackendTest, TablesAndTheirKinds) {
  EXPECT_EQ(m_db->GetTableInfo(m_table.c_str()), nullptr);
  RecordsetPtr tables = m_db->GetTables(nullptr);
  ASSERT_NE(tables, nullptr) << m_db->GetError();

  tagTABLEINFO* table = m_db->GetTableInfo(m_table.c_str());
  ASSERT_NE(table, nullptr);
  EXPECT_STREQ(table->szName, m_table.c_str());
  EXPECT_EQ(table->nKind, 1);
  tagTABLEINFO* view = m_db->GetTableInfo(m_view.c_str());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->nKind, 3);

  // The returned rowset starts at its first row and lists both.
  std::vector<std::string> names;
  for (; !tables->IsEOF(); tables->MoveNext()) names.push_back(m_db->GetFieldValue(tables, "TABLE_NAME").ToString());
  EXPECT_NE(std::find(names.begin(), names.end(), m_table), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), m_view), names.end());
}

TEST_P(BackendTest, ColumnInfoOfOneTable) {
  std::unique_ptr<CColumnInfo> columns(m_db->GetColumnInfo(m_table.c_str()));
  ASSERT_NE(columns, nullptr) << m_db->GetError();
  ASSERT_EQ(columns->GetSize(), 3);

  const tagCOLUMNINFO* id = columns->GetInfo(0);
  EXPECT_STREQ(id->szName, "id");
  EXPECT_EQ(id->nType, ado::adInteger);
  EXPECT_EQ(id->bNullable, 0);
  EXPECT_EQ(id->bKey, 0);

  const tagCOLUMNINFO* name = columns->GetInfo(1);
  EXPECT_STREQ(name->szName, "名前");
  EXPECT_THAT(name->nType, AnyOf(ado::adVarChar, ado::adVarWChar));
  EXPECT_EQ(name->bNullable, 1);
  EXPECT_EQ(name->nLength, 40);

  EXPECT_STREQ(columns->GetInfo(2)->szName, "amount");
  EXPECT_EQ(columns->GetInfo(2)->bNullable, 1);

  // Names compare byte for byte.
  std::string upper = m_table;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  });
  ASSERT_NE(upper, m_table);
  EXPECT_EQ(m_db->GetColumnInfo(upper.c_str()), nullptr);
}

// Every table that GetTables lists gives its columns, also one outside the
// connection's first schema. Where two schemas have a table of one name, the
// connection's own schema wins and the other adds nothing.
TEST_P(BackendTest, ColumnInfoOfTablesInOtherSchemas) {
  if (GetParam() == Backend::SqliteFile) GTEST_SKIP() << "a database file has one schema";
  if (GetParam() == Backend::MariaDb) GTEST_SKIP() << "MariaDB's schemas are databases of their own";
  const std::string own = UniqueName("own_schema");
  const std::string japanese = UniqueName("会計");
  Exec("create schema " + Quoted(own) + "; create schema " + Quoted(japanese));
  Exec("create table " + Quoted(own) + ".ledger (a integer, b varchar(5))");
  Exec("create table " + Quoted(japanese) + ".伝票 (番号 integer, 摘要 varchar(30), 金額 numeric)");
  // The same name as the fixture's table, with other columns.
  Exec("create table " + Quoted(own) + "." + Quoted(m_table) + " (other integer)");
  struct Case {
    std::string table;
    std::vector<std::string> columns;  // empty: only that the table has some
  };
  const Case cases[] = {
      {"ledger", {"a", "b"}},
      {"伝票", {"番号", "摘要", "金額"}},
      {"pg_class", {}},
      {m_table, {"id", "名前", "amount"}},
  };
  RecordsetPtr tables = m_db->GetTables(nullptr);
  ASSERT_NE(tables, nullptr) << m_db->GetError();
  for (const Case& c : cases) {
    // The driver lists system tables only when asked to; their columns still come.
    if (c.table != "pg_class") {
      EXPECT_NE(m_db->GetTableInfo(c.table.c_str()), nullptr) << c.table;
    }
    std::unique_ptr<CColumnInfo> info(m_db->GetColumnInfo(c.table.c_str()));
    ASSERT_NE(info, nullptr) << c.table << ": " << m_db->GetError();
    std::vector<std::string> names;
    for (int i = 0; i < info->GetSize(); ++i) names.emplace_back(info->GetInfo(i)->szName);
    if (c.columns.empty()) {
      EXPECT_THAT(names, testing::Contains("relname")) << c.table;
    } else {
      EXPECT_EQ(names, c.columns) << c.table;
    }
  }
  Exec("drop schema " + Quoted(own) + " cascade; drop schema " + Quoted(japanese) + " cascade");
}

TEST_P(BackendTest, RecordSetOutlivesCloseAndTheSession) {
  RecordsetPtr rows = m_db->OpenRecordSet(("select id, 名前 from " + Quoted(m_table) + " order by id").c_str());
  ASSERT_NE(rows, nullptr) << m_db->GetError();
  ASSERT_EQ(m_db->Close(), 1) << m_db->GetError();
  m_db.reset();

  std::vector<std::string> names;
  for (; !rows->IsEOF(); rows->MoveNext()) names.push_back(rows->Collect("名前").ToString());
  EXPECT_EQ(names, (std::vector<std::string>{"テスト太郎", ""}));
}

TEST_P(BackendTest, TenMegabyteStatement) {
  const std::string big(10 * 1024 * 1024, 'x');
  RecordsetPtr rows = m_db->ExecSQL(("select '" + big + "' as big").c_str());
  ASSERT_NE(rows, nullptr) << std::string(m_db->GetError()).substr(0, 500);
  EXPECT_EQ(m_db->GetFieldValue(rows, "big").ToString().size(), big.size());
}

// Each back end quotes names with its driver's own character, and a name
// that holds that character, or another back end's, stays one name.
TEST_P(BackendTest, NamesInTheDriversOwnQuotesStayOneName) {
  const char expected = GetParam() == Backend::MariaDb ? '`' : '"';
  EXPECT_EQ(m_db->IdentifierQuote(), expected);
  const std::string name = UniqueName("q`u\"o[t]e 名");
  Exec("create table " + Quoted(name) + " (" + Quoted("a`\"b") + " integer)");
  Exec("insert into " + Quoted(name) + " values (7)");
  RecordsetPtr rows = m_db->ExecSQL(("select * from " + Quoted(name)).c_str());
  ASSERT_NE(rows, nullptr) << m_db->GetError();
  EXPECT_EQ(rows->GetField(0).Name(), "a`\"b");
  EXPECT_EQ(rows->ValueAt(0).AsInt64(), 7);
  rows.reset();
  ASSERT_NE(m_db->GetTables(nullptr), nullptr) << m_db->GetError();
  EXPECT_NE(m_db->GetTableInfo(name.c_str()), nullptr);
  Exec("drop table " + Quoted(name));
}

// The tree's procedures list holds a server's procedures and functions.
TEST_P(BackendTest, ProceduresAndFunctionsAreListed) {
  if (GetParam() == Backend::SqliteFile) GTEST_SKIP() << "a database file has no procedures";
  const std::string procedure = UniqueName("手続き_p");
  const std::string function = UniqueName("関数_f");
  if (GetParam() == Backend::MariaDb) {
    Exec("create procedure " + Quoted(procedure) + "() select 1");
    Exec("create function " + Quoted(function) + "() returns integer return 1");
  } else {
    Exec("create procedure " + Quoted(procedure) + "() language sql as 'select 1'");
    Exec("create function " + Quoted(function) + "() returns integer language sql as 'select 1'");
  }
  RecordsetPtr procedures = m_db->GetProcedures();
  ASSERT_NE(procedures, nullptr) << m_db->GetError();
  std::vector<std::string> names;
  for (; !procedures->IsEOF(); procedures->MoveNext()) names.push_back(procedures->ValueAt(0).ToString());
  EXPECT_THAT(names, testing::Contains(procedure));
  EXPECT_THAT(names, testing::Contains(function));
  Exec("drop procedure " + Quoted(procedure));
  Exec("drop function " + Quoted(function));
}

INSTANTIATE_TEST_SUITE_P(Backends, BackendTest,
                         testing::Values(Backend::SqliteFile, Backend::PgConnectionString, Backend::PgDsn,
                                         Backend::MariaDb),
                         BackendName);

// A worker's statement that waits for a lock another session holds: the UI
// may cancel it, or close the worker's session and leave it to the worker,
// which destroys the session on its own thread once the statement ends.
class BlockedStatementTest : public testing::TestWithParam<bool> {};

TEST_P(BlockedStatementTest, CancelOrCloseFromAnotherThreadThenTheWorkerDestroysItsSession) {
  const bool cancel = GetParam();
  const auto server = PgServer::FromEnvironment();
  if (!server) GTEST_SKIP() << "no test PostgreSQL server (VANTREL_PG_ODBC is not set)";
  CAdoDatabase holder;
  ASSERT_EQ(holder.ConnectODBC(server->odbc.c_str(), "", "", ""), 1) << holder.GetError();
  const std::string key = std::to_string(getpid() * 10 + (cancel ? 1 : 2));
  ASSERT_NE(holder.ExecSQL(("select pg_advisory_lock(" + key + ")").c_str()), nullptr) << holder.GetError();

  auto worker = std::make_unique<CAdoDatabase>();
  ASSERT_EQ(worker->ConnectODBC(server->odbc.c_str(), "", "", ""), 1) << worker->GetError();
  CAdoDatabase* session = worker.get();
  std::string error;
  std::string value;
  std::thread thread([&error, &value, &key, owned = std::move(worker)]() mutable {
    RecordsetPtr rows = owned->ExecSQL(("select pg_advisory_lock(" + key + ") is null as waited").c_str());
    error = owned->GetError();
    if (rows && rows->IsOpen()) value = owned->GetFieldValue(rows, "waited").ToString();
    rows.reset();
    owned.reset();  // on the worker's thread, after the UI let go of the session
  });

  // Wait until the worker's statement waits for the lock.
  for (int i = 0; i < 3000; ++i) {
    RecordsetPtr waiting = holder.ExecSQL(
        ("select count(*) as n from pg_locks where locktype = 'advisory' and objid = " + key + " and not granted").c_str());
    if (waiting && holder.GetFieldValue(waiting, "n").AsInt64() == 1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (cancel) {
    session->Cancel();
  } else {
    EXPECT_EQ(session->Close(), 1);
    session->Cancel();  // on a closed session: nothing to stop, nothing to crash
    holder.ExecSQL(("select pg_advisory_unlock(" + key + ")").c_str());
  }
  thread.join();
  if (cancel) {
    EXPECT_NE(error, "");
    EXPECT_EQ(value, "");
  } else {
    EXPECT_EQ(error, "");
    EXPECT_EQ(value, "False");
  }
}

INSTANTIATE_TEST_SUITE_P(CancelOrClose, BlockedStatementTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "Cancel" : "Close"; });

TEST(DatabaseFileTest, MissingFileIsAnErrorAndNoFileIsCreated) {
  TempFolder folder;
  const std::string path = folder / "ありません.db";
  CAdoDatabase db;
  db.Create();
  EXPECT_EQ(db.ConnectAccess(path.c_str(), kFileProvider), 0);
  EXPECT_STRNE(db.GetError(), "");
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(db.IsConnect(), 0);
  EXPECT_EQ(db.GetDBType(), DB_NONE);
  EXPECT_EQ(db.IsReserve("select"), 0);
}

TEST(DatabaseFileTest, ReservedWordsAreNotConsultedForADatabaseFile) {
  TempFolder folder;
  const std::string path = folder / "words.db";
  ASSERT_EQ(MakeSqliteFile(path, "create table t (a int);"), "");
  CAdoDatabase db;
  ASSERT_EQ(db.ConnectAccess(path.c_str(), kFileProvider), 1) << db.GetError();
  EXPECT_EQ(db.IsReserve("select"), 0);
  EXPECT_EQ(db.IsReserve("DUMMY"), 0);
}

}  // namespace
