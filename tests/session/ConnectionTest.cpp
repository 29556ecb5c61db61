// Connecting, closing, the error text and the connect log of CAdoDatabase.
// The SQL Server forms go to the scripted provider; the other forms are
// captured by registering it for their prefixes too.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "db/AdoDatabase.h"
#include "db/ado/ConnectionString.h"
#include "db/ado/DataTypes.h"
#include "tests/session/SessionTestSupport.h"
#include "tests/support/db/ScriptedProvider.h"

namespace {

using session_test::ReadLines;
using session_test::ScopedEnvironment;
using session_test::TempFolder;
using testing::HasSubstr;
using vantrel::test::ScriptedProvider;

// Each row pairs one connect call with the exact string the scripted provider must receive from it
// and the type the session must report afterwards.
struct ConnectCase {
  const char* label;
  std::function<int(CAdoDatabase&)> connect;
  const char* connectionString;
  eDBType type;
};

// The cases show how arguments map: ConnectODBC("source", "user1", "secret", "dsnname") yields
// "Data Source=source" and "DSN=dsnname", so the fourth argument lands second; a null server
// becomes "(local)" in both forms, and a password alone still selects the login form.
TEST(ConnectionStringTest, EachFormReachesItsProviderWithItsAttributes) {
  const std::vector<ConnectCase> cases = {
      {"sql server login", [](CAdoDatabase& db) { return db.ConnectSqlServer("srv01", "sa", "pw", "sales"); },
       "Provider=SQLOLEDB; Server=srv01; User Id=sa; Password=pw; Initial Catalog=sales;", DB_SQLSERVER},
      {"null server is (local)", [](CAdoDatabase& db) { return db.ConnectSqlServer(nullptr, "sa", "", "master"); },
       "Provider=SQLOLEDB; Server=(local); User Id=sa; Password=; Initial Catalog=master;", DB_SQLSERVER},
      {"password alone picks the login form", [](CAdoDatabase& db) { return db.ConnectSqlServer("", "", "pw", "db"); },
       "Provider=SQLOLEDB; Server=; User Id=; Password=pw; Initial Catalog=db;", DB_SQLSERVER},
      {"no user and no password: driver form", [](CAdoDatabase& db) { return db.ConnectSqlServer("srv01", "", "", "sales"); },
       "driver={sql server};SERVER=srv01;Database=sales;UID=;PWD=;", DB_SQLSERVER},
      {"driver form with null server", [](CAdoDatabase& db) { return db.ConnectSqlServer(nullptr, "", "", ""); },
       "driver={sql server};SERVER=(local);Database=;UID=;PWD=;", DB_SQLSERVER},
      {"odbc: DSN is the fourth argument, second in the string",
       [](CAdoDatabase& db) { return db.ConnectODBC("source", "user1", "secret", "dsnname"); },
       "ODBC;Data Source=source;DSN=dsnname;UID=user1;PWD=secret;", DB_ODBC},
      {"odbc with null arguments", [](CAdoDatabase& db) { return db.ConnectODBC("source", nullptr, nullptr, nullptr); },
       "ODBC;Data Source=source;DSN=;UID=;PWD=;", DB_ODBC},
      {"database file", [](CAdoDatabase& db) { return db.ConnectAccess("/data/売上.mdb", "Microsoft.Jet.OLEDB.4.0"); },
       "Provider=Microsoft.Jet.OLEDB.4.0;Data Source =/data/売上.mdb", DB_ACCESS},
      {"oracle", [](CAdoDatabase& db) { return db.ConnectOracle("orcl", "scott", "tiger"); },
       "Provider=MSDAORA;Data Source=orcl;User ID=scott;Password=tiger;", DB_ORACLE},
  };
  // Recording depends on these prefixes, so a case with a new provider needs its prefix added here
  // too.
  ScriptedProvider provider({"Provider=SQLOLEDB", "driver={sql server}", "ODBC;", "Provider=Microsoft.Jet.OLEDB.4.0",
                             "Provider=MSDAORA"});
  for (const ConnectCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The comparison below expects this case's one string only, so earlier connects' records are
    // dropped first.
    provider.ClearRecords();
    CAdoDatabase db;
    // The next test connects without calling Create and still gets 1, so Create is not needed
    // before a connect.
    db.Create();
    ASSERT_EQ(c.connect(db), 1) << db.GetError();
    // Comparing the whole vector checks that a connect opens exactly once and that the text
    // matches byte for byte, including spacing such as "Data Source =" in the file form.
    EXPECT_EQ(provider.ConnectionStrings(), std::vector<std::string>{c.connectionString});
    EXPECT_EQ(db.GetDBType(), c.type);
    // IsConnect answers 1 or 0 and empties the error text, so the message at the ASSERT above has
    // to be read before this call.
    EXPECT_EQ(db.IsConnect(), 1);
  }
}

// Only the listed keys are looked up; any further attributes in the resolved text are allowed.
struct TargetCase {
  const char* label;
  std::function<int(CAdoDatabase&)> connect;
  ado::provider::ConnectionTarget::Kind kind;
  std::vector<std::pair<const char*, const char*>> attributes;  // key, value after translation
};

// The strings the session builds, read by the data access layer the way it
// reads them when it opens: the right driver with the right attributes.
TEST(ConnectionStringTest, TheLayerReadsEachFormIntoTheRightTarget) {
  // The file form resolves to the path itself, so a real file is made, and its non-ASCII name
  // checks that the path comes through unchanged.
  TempFolder folder;
  const std::string file = folder / "顧客.db";
  ASSERT_EQ(session_test::MakeSqliteFile(file, "create table t (a int);"), "");
  using Kind = ado::provider::ConnectionTarget::Kind;
  const std::vector<TargetCase> cases = {
      {"odbc data source", [](CAdoDatabase& db) { return db.ConnectODBC("source", "user1", "secret", "dsnname"); },
       Kind::Odbc, {{"DSN", "source"}, {"DATABASE", "dsnname"}, {"UID", "user1"}, {"PWD", "secret"}}},
      {"odbc connection string as the data source",
       [](CAdoDatabase& db) {
         // A full ODBC string as the data source keeps its own attributes, and the database, user
         // and password arguments are added as DATABASE, UID and PWD.
         return db.ConnectODBC("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5432", "u", "p", "db");
       },
       Kind::Odbc,
       {{"Driver", "PostgreSQL Unicode"}, {"Server", "127.0.0.1"}, {"Port", "5432"}, {"DATABASE", "db"},
        {"UID", "u"}, {"PWD", "p"}}},
      {"sql server login", [](CAdoDatabase& db) { return db.ConnectSqlServer("srv01", "sa", "pw", "sales"); },
       Kind::Odbc, {{"Driver", "SQL Server"}, {"Server", "srv01"}, {"Database", "sales"}, {"UID", "sa"}, {"PWD", "pw"}}},
      {"sql server driver form", [](CAdoDatabase& db) { return db.ConnectSqlServer("srv01", "", "", "sales"); },
       Kind::Odbc, {{"driver", "sql server"}, {"SERVER", "srv01"}, {"Database", "sales"}}},
      {"database file",
       [&file](CAdoDatabase& db) { return db.ConnectAccess(file.c_str(), "Microsoft.Jet.OLEDB.4.0"); },
       Kind::Sqlite, {}},
  };
  // No case here uses the Oracle form, so its prefix is not registered.
  ScriptedProvider provider({"Provider=SQLOLEDB", "driver={sql server}", "ODBC;", "Provider=Microsoft.Jet.OLEDB.4.0"});
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.label);
    provider.ClearRecords();
    CAdoDatabase db;
    ASSERT_EQ(c.connect(db), 1) << db.GetError();
    ASSERT_EQ(provider.ConnectionStrings().size(), 1u);
    // The list passed in names the driver the login form is translated to: with "SQL Server" the
    // login case expects Driver=SQL Server, and the FreeTDS test below gets Driver=FreeTDS the
    // same way.
    const ado::provider::ConnectionTarget target =
        ado::provider::ResolveConnectionString(provider.ConnectionStrings()[0], {"SQL Server"});
    EXPECT_EQ(target.kind, c.kind);
    // For the file form the target text is the path, with no attributes to parse.
    if (c.kind == Kind::Sqlite) {
      EXPECT_EQ(target.text, file);
      continue;
    }
    const auto attributes = ado::provider::ParseConnectionAttributes(target.text);
    for (const auto& [key, value] : c.attributes) {
      const std::string* found = ado::provider::FindAttribute(attributes, {key});
      ASSERT_NE(found, nullptr) << key << " in " << target.text;
      EXPECT_EQ(*found, value) << key;
    }
  }
}

// Whatever is typed into the login form reaches the driver exactly: read
// back from the string the session builds, and from the ODBC string that
// FreeTDS receives.
TEST(ConnectionStringTest, SqlServerValuesReachTheDriverExactly) {
  struct Login {
    const char* server;
    const char* user;
    const char* password;
    const char* database;
  };
  // Values with separators, equals signs, quotes, braces, padding spaces and pasted attribute
  // names; each has to come back as one value, neither split nor trimmed.
  const Login logins[] = {
      {"srv01", "sa", "a;b=c", "sales"},
      {"srv01", "sa", " pw ", "sales"},
      {"srv01", "sa", "\"pw", "sales"},
      {"srv01", "sa", "x; Initial Catalog=other", "sales"},
      {"srv01", "sa", "{braced}", "sales"},
      {"srv01", "sa", "it's \"both\"", "sales"},
      {"srv01", "sa", "}", "sales"},
      {"srv01", "user;PWD=x", "pw", " 会計; Server=evil "},
      {"srv;01", "", "pw", "db"},
      // No user and no password: the driver form.
      {"srv01;UID=sa", "", "", "sales}; PWD={x"},
      {" srv01 ", "", "", "{db}"},
  };
  // Every call here is ConnectSqlServer, so only its two forms are captured.
  ScriptedProvider provider({"Provider=SQLOLEDB", "driver={sql server}"});
  for (const Login& login : logins) {
    SCOPED_TRACE(std::string(login.password) + " / " + login.database);
    provider.ClearRecords();
    CAdoDatabase db;
    ASSERT_EQ(db.ConnectSqlServer(login.server, login.user, login.password, login.database), 1) << db.GetError();
    ASSERT_EQ(provider.ConnectionStrings().size(), 1u);
    const std::string built = provider.ConnectionStrings()[0];
    // Mirrors the session's choice: an empty user and an empty password together give the driver
    // form, anything else the login form.
    const bool driverForm = *login.user == '\0' && *login.password == '\0';

    // Reading the built string back with the layer's own parser shows whether each value was
    // written so that it parses as a single value.
    const auto attributes = ado::provider::ParseConnectionAttributes(built);
    // "(none)" marks a missing key, so a lost attribute fails with a readable value instead of a
    // null pointer.
    auto value = [](const auto& list, std::string_view key) {
      const std::string* found = ado::provider::FindAttribute(list, {key});
      return found == nullptr ? std::string("(none)") : *found;
    };
    EXPECT_EQ(value(attributes, "Server"), login.server) << built;
    // The database key depends on the form: Initial Catalog in the login form, Database in the
    // driver form.
    EXPECT_EQ(value(attributes, driverForm ? "Database" : "Initial Catalog"), login.database) << built;
    if (!driverForm) {
      EXPECT_EQ(value(attributes, "User Id"), login.user) << built;
      EXPECT_EQ(value(attributes, "Password"), login.password) << built;
    }
    // Both forms build five attributes, as in the expected strings of the first test; any other
    // count means the parse does not match what the session meant to build.
    EXPECT_EQ(attributes.size(), 5u) << built;

    // The same built string translated for FreeTDS must carry the same server and database values.
    const ado::provider::ConnectionTarget target = ado::provider::ResolveConnectionString(built, {"FreeTDS"});
    const auto odbc = ado::provider::ParseConnectionAttributes(target.text);
    EXPECT_EQ(value(odbc, "Driver"), "FreeTDS") << target.text;
    EXPECT_EQ(value(odbc, "Server"), login.server) << target.text;
    EXPECT_EQ(value(odbc, "Database"), login.database) << target.text;
    // An empty user or password is left out rather than sent empty.
    EXPECT_EQ(value(odbc, "UID"), *login.user == '\0' ? "(none)" : login.user) << target.text;
    // In the driver form the built string has empty UID and PWD, yet the translated string has
    // neither key.
    EXPECT_EQ(value(odbc, "PWD"), *login.password == '\0' ? "(none)" : login.password) << target.text;
  }
}

// A failed login never repeats the password in its error text.
TEST(ConnectionStringTest, PasswordsStayOutOfErrorTexts) {
  // The password holds a semicolon and an equals sign, so a leak could come through as part of
  // another attribute.
  const std::string password = "s3cret;pw=1";
  CAdoDatabase db;
  // Nothing listens on port 1 of the local host: FreeTDS fails at once.
  EXPECT_EQ(db.ConnectSqlServer("127.0.0.1,1", "sa", password.c_str(), "master"), 0);
  EXPECT_STRNE(db.GetError(), "");
  // The search is for a fragment rather than the whole password, so a partial echo is caught too.
  EXPECT_EQ(std::string(db.GetError()).find("s3cret"), std::string::npos) << db.GetError();
  // A leading quote changes how the value is written into the string, so it is checked separately.
  EXPECT_EQ(db.ConnectSqlServer("127.0.0.1,1", "sa", "\"s3cret", "master"), 0);
  EXPECT_EQ(std::string(db.GetError()).find("s3cret"), std::string::npos) << db.GetError();
}

// A session on the scripted SQL Server.
class SessionTest : public testing::Test {
 protected:
  // The login form, which the fixture's default-constructed provider captures.
  int ConnectScripted() { return m_db.ConnectSqlServer("srv01", "sa", "pw", "sales"); }

  // Members are built in declaration order and destroyed in reverse, so the provider exists before
  // the session and outlives it.
  ScriptedProvider m_provider;
  CAdoDatabase m_db;
};

TEST_F(SessionTest, NewSessionHasNoTypeAndIsNotConnected) {
  EXPECT_EQ(m_db.GetDBType(), DB_NONE);
  // Create answers 1 but sets no type; only a successful connect does.
  EXPECT_EQ(m_db.Create(), 1);
  EXPECT_EQ(m_db.GetDBType(), DB_NONE);
  EXPECT_EQ(m_db.IsConnect(), 0);
  EXPECT_STREQ(m_db.GetError(), "");
}

TEST_F(SessionTest, NullConnectionStringHoldsNoObjectsAndLeavesNoText) {
  // A text is left first, so the empty text after Connect(nullptr) shows that it is actively
  // emptied.
  m_provider.FailOpen("earlier failure");
  ASSERT_EQ(ConnectScripted(), 0);
  ASSERT_STRNE(m_db.GetError(), "");

  EXPECT_EQ(m_db.Connect(nullptr, DB_SQLSERVER), 0);
  EXPECT_STREQ(m_db.GetError(), "");
  // No objects: closing and running a statement fail without a description.
  EXPECT_EQ(m_db.ExecSQL("select 1"), nullptr);
  EXPECT_STREQ(m_db.GetError(), "");
  EXPECT_EQ(m_db.Close(), 0);
  EXPECT_STREQ(m_db.GetError(), "");
  // Neither the failed connect nor Connect(nullptr, DB_SQLSERVER) set a type, so it is still
  // DB_NONE.
  EXPECT_EQ(m_db.GetDBType(), DB_NONE);
}

TEST_F(SessionTest, FailedConnectKeepsTheTypeOfTheLastSession) {
  ASSERT_EQ(ConnectScripted(), 1);
  ASSERT_EQ(m_db.Close(), 1);

  m_provider.FailOpen("Login failed for user 'sa'.");
  EXPECT_EQ(ConnectScripted(), 0);
  EXPECT_THAT(m_db.GetError(), HasSubstr("Login failed for user 'sa'."));
  // IsConnect empties the text: it has to be read before.
  EXPECT_EQ(m_db.IsConnect(), 0);
  EXPECT_STREQ(m_db.GetError(), "");
  // The type from the closed session survives both Close and the failed connect.
  EXPECT_EQ(m_db.GetDBType(), DB_SQLSERVER);
  EXPECT_EQ(m_db.ExecSQL("select 1"), nullptr);
}

TEST_F(SessionTest, CloseKeepsTheTypeAndASecondCloseFails) {
  ASSERT_EQ(ConnectScripted(), 1);
  EXPECT_EQ(m_db.Close(), 1);
  EXPECT_EQ(m_db.IsConnect(), 0);
  EXPECT_EQ(m_db.GetDBType(), DB_SQLSERVER);

  // A Close with nothing open fails and leaves an empty text.
  EXPECT_EQ(m_db.Close(), 0);
  EXPECT_STREQ(m_db.GetError(), "");
}

TEST_F(SessionTest, FailingCloseLeavesTheSessionConnected) {
  ASSERT_EQ(ConnectScripted(), 1);
  // Scripted so that GetDatabases can answer below, showing that the connection is still usable.
  m_provider.ScriptDatabases({"master"});
  m_provider.FailClose("connection busy");

  EXPECT_EQ(m_db.Close(), 0);
  EXPECT_THAT(m_db.GetError(), HasSubstr("connection busy"));
  EXPECT_EQ(m_db.IsConnect(), 1);
  EXPECT_NE(m_db.GetDatabases(), nullptr) << m_db.GetError();

  // An empty text lifts the scripted failure, so the next Close succeeds.
  m_provider.FailClose("");
  EXPECT_EQ(m_db.Close(), 1);
  EXPECT_EQ(m_db.IsConnect(), 0);
}

TEST_F(SessionTest, ConnectWhileConnectedReplacesTheConnection) {
  // A second provider, registered for the ODBC prefix, lets the test tell which connection
  // receives statements.
  ScriptedProvider odbc({"ODBC;"});
  ASSERT_EQ(ConnectScripted(), 1);
  // No Close comes before it; the connect replaces the open connection and the type follows.
  ASSERT_EQ(m_db.ConnectODBC("other", "", "", ""), 1) << m_db.GetError();
  EXPECT_EQ(m_db.GetDBType(), DB_ODBC);
  EXPECT_EQ(odbc.ConnectionStrings().size(), 1u);

  // Statements now go to the new connection.
  odbc.AnswerNoResult("delete from t");
  EXPECT_EQ(m_db.ExecSQL("delete from t"), nullptr);
  EXPECT_STREQ(m_db.GetError(), "");
  EXPECT_EQ(odbc.Statements(), std::vector<std::string>{"delete from t"});
  EXPECT_TRUE(m_provider.Statements().empty());
}

TEST_F(SessionTest, OdbcTypeIsStoredForTheCaller) {
  // Only a stored value read back; no connection is needed for it.
  m_db.SetODBCType(ODBC_MICROSOFT);
  EXPECT_EQ(m_db.GetODBCType(), ODBC_MICROSOFT);
  m_db.SetODBCType(ODBC_DB2);
  EXPECT_EQ(m_db.GetODBCType(), ODBC_DB2);
}

// The display is a plain function pointer with no context, so the shown texts are gathered in a
// global.
std::vector<std::string> g_displayed;
void RecordDisplay(const char* text) { g_displayed.emplace_back(text); }

TEST_F(SessionTest, ErrorOutShowsEveryErrorThroughTheDisplay) {
  // SetErrorOut answers the previous flag: 0 the first time, 1 the second.
  EXPECT_EQ(m_db.SetErrorOut(1), 0);
  EXPECT_EQ(m_db.SetErrorOut(1), 1);

  g_displayed.clear();
  // The display is set on the class, not on a session, so it is reset to nullptr at the end to
  // keep it away from other tests.
  CAdoDatabase::ErrorDisplayFn previous = CAdoDatabase::SetErrorDisplay(&RecordDisplay);
  EXPECT_EQ(previous, nullptr);
  ASSERT_EQ(ConnectScripted(), 1);
  m_provider.AnswerError("select broken", "Invalid column name 'broken'.");

  EXPECT_EQ(m_db.ExecSQL("select broken"), nullptr);
  ASSERT_EQ(g_displayed.size(), 1u);
  EXPECT_THAT(g_displayed[0], HasSubstr("Invalid column name 'broken'."));
  // The displayed text is the same text that GetError returns.
  EXPECT_EQ(g_displayed[0], m_db.GetError());

  // An empty text is shown too (a close without a connection).
  m_db.Close();
  // The first Close succeeded and displayed nothing; this one fails with an empty text, which is
  // displayed, giving two entries.
  m_db.Close();
  EXPECT_EQ(g_displayed.size(), 2u);
  EXPECT_EQ(g_displayed.back(), "");

  // Answers 1, the previous flag; with the flag off, the failing Close below adds nothing.
  EXPECT_EQ(m_db.SetErrorOut(0), 1);
  m_db.Close();
  EXPECT_EQ(g_displayed.size(), 2u);

  CAdoDatabase::SetErrorDisplay(nullptr);
  // With no display the flag changes nothing.
  m_db.SetErrorOut(1);
  // Without a display the failing Close still answers 0.
  EXPECT_EQ(m_db.Close(), 0);
}

// ---- the error text ------------------------------------------------------

struct TextRule {
  const char* label;
  std::function<void(CAdoDatabase&)> operation;
  // True when the operation, on success, leaves an empty text in place of the earlier failure's.
  bool empties;
};

// Operations on a connected session that succeed: which of them empty the
// text that an earlier failure left.
TEST_F(SessionTest, WhichOperationsEmptyTheErrorText) {
  // Each operation in the table gets a scripted answer, so every one of them succeeds.
  m_provider.AnswerError("select broken", "Invalid column name 'broken'.");
  m_provider.AnswerRows("select 1 as n", {ado::FieldInfo{"n", ado::adInteger, 4, 0, {}, {}}},
                        {{ado::Variant::FromI4(1)}});
  m_provider.ScriptDatabases({"master"});
  m_provider.ScriptColumns("t", {"a"});
  m_provider.ScriptProcedures({"p"});
  m_provider.SetTables(ScriptedProvider::MakeTables({{"t", "TABLE"}}));

  const std::vector<TextRule> rules = {
      {"IsConnect", [](CAdoDatabase& db) { db.IsConnect(); }, true},
      {"GetDBType", [](CAdoDatabase& db) { db.GetDBType(); }, true},
      {"GetTableInfo", [](CAdoDatabase& db) { db.GetTableInfo("t"); }, true},
      {"ExecSQL", [](CAdoDatabase& db) { db.ExecSQL("select 1 as n"); }, true},
      {"OpenRecordSet", [](CAdoDatabase& db) { db.OpenRecordSet("select 1 as n"); }, true},
      {"OpenEditRecordSet", [](CAdoDatabase& db) { db.OpenEditRecordSet("select 1 as n"); }, true},
      {"GetFieldValue",
       [](CAdoDatabase& db) {
         RecordsetPtr rs = db.OpenRecordSet("select 1 as n");
         // The failure is made again after OpenRecordSet, which empties the text itself, so the
         // check measures GetFieldValue alone.
         db.ExecSQL("select broken");
         db.GetFieldValue(rs, "n");
       },
       true},
      {"GetDatabases", [](CAdoDatabase& db) { db.GetDatabases(); }, true},
      {"GetTables", [](CAdoDatabase& db) { db.GetTables(nullptr); }, true},
      {"GetColumns", [](CAdoDatabase& db) { db.GetColumns("t"); }, true},
      {"GetProcedures", [](CAdoDatabase& db) { db.GetProcedures(); }, true},
      {"ConnectSqlServer", [](CAdoDatabase& db) { db.ConnectSqlServer("s", "u", "p", "d"); }, true},
      {"CheckCommandType", [](CAdoDatabase& db) { db.CheckCommandType("select 1"); }, false},
      {"IsReserve", [](CAdoDatabase& db) { db.IsReserve("SELECT"); }, false},
      {"SetErrorOut", [](CAdoDatabase& db) { db.SetErrorOut(0); }, false},
      {"SetODBCType", [](CAdoDatabase& db) { db.SetODBCType(ODBC_OTHER); }, false},
      {"GetODBCType", [](CAdoDatabase& db) { db.GetODBCType(); }, false},
      {"Close that succeeds", [](CAdoDatabase& db) { EXPECT_EQ(db.Close(), 1); }, false},
  };
  // A fresh session per rule, so no rule sees text another rule changed.
  for (const TextRule& rule : rules) {
    SCOPED_TRACE(rule.label);
    CAdoDatabase db;
    db.Create();
    ASSERT_EQ(db.ConnectSqlServer("srv01", "sa", "pw", "sales"), 1);
    ASSERT_EQ(db.ExecSQL("select broken"), nullptr);
    const std::string before = db.GetError();
    ASSERT_THAT(before, HasSubstr("Invalid column name"));

    rule.operation(db);
    // Rules marked false must keep the exact earlier text; a successful Close, for example, leaves
    // the failure from ExecSQL in place.
    EXPECT_EQ(db.GetError(), rule.empties ? std::string() : before);
  }
}

struct FailureText {
  const char* label;
  // Returns true when the call gave its failure value: 0, nullptr or a null variant.
  std::function<bool(CAdoDatabase&)> failingCall;  // true when the result is the failure result
  const char* text;                                // nullptr: the earlier text stays
};

// Failures on a session that is not connected, after a failed connect left
// "open refused": what each leaves in the text.
TEST_F(SessionTest, TextAfterEachFailureWithoutAConnection) {
  // GetDatabases writes a text of its own, GetColumnInfo keeps the earlier one, and every other
  // failing call empties it.
  const std::vector<FailureText> failures = {
      {"Connect(null)", [](CAdoDatabase& db) { return db.Connect(nullptr, DB_ODBC) == 0; }, ""},
      {"Close", [](CAdoDatabase& db) { return db.Close() == 0; }, ""},
      {"ExecSQL", [](CAdoDatabase& db) { return db.ExecSQL("select 1") == nullptr; }, ""},
      {"OpenRecordSet", [](CAdoDatabase& db) { return db.OpenRecordSet("select 1") == nullptr; }, ""},
      {"GetFieldValue(null)", [](CAdoDatabase& db) { return db.GetFieldValue(nullptr, "n").IsNull(); }, ""},
      {"GetDatabases", [](CAdoDatabase& db) { return db.GetDatabases() == nullptr; },
       "internal error CAdoDatabase::GetDatabases().\nm_pCommand is fault."},
      {"GetTables", [](CAdoDatabase& db) { return db.GetTables("") == nullptr; }, ""},
      {"GetTableInfo", [](CAdoDatabase& db) { return db.GetTableInfo("t") == nullptr; }, ""},
      {"GetColumns", [](CAdoDatabase& db) { return db.GetColumns("t") == nullptr; }, ""},
      {"GetProcedures", [](CAdoDatabase& db) { return db.GetProcedures() == nullptr; }, ""},
      {"GetColumnInfo is silent", [](CAdoDatabase& db) { return db.GetColumnInfo("t") == nullptr; }, nullptr},
  };
  // Set once, so every session in the loop starts from the same failed connect and the same text.
  m_provider.FailOpen("open refused");
  for (const FailureText& failure : failures) {
    SCOPED_TRACE(failure.label);
    CAdoDatabase db;
    db.Create();
    ASSERT_EQ(db.ConnectSqlServer("srv01", "sa", "pw", "sales"), 0);
    ASSERT_THAT(db.GetError(), HasSubstr("open refused"));
    const std::string before = db.GetError();

    EXPECT_TRUE(failure.failingCall(db));
    EXPECT_EQ(db.GetError(), failure.text != nullptr ? std::string(failure.text) : before);
  }
}

// ---- the connect log -----------------------------------------------------

TEST_F(SessionTest, EachSuccessfulConnectWritesTheProviderAndVersionLines) {
  TempFolder home;
  ScopedEnvironment env;
  env.Set("VANTREL_HOME", home.Path());
  // The log is written only when this folder exists; the last test shows that it is not created
  // otherwise.
  std::filesystem::create_directory(home / "Log");
  const std::string log = home / "Log/AppLog.txt";
  m_provider.SetProviderName("SCRIPTED.1");
  m_provider.SetVersion("2.8");

  m_provider.FailOpen("open refused");
  EXPECT_EQ(ConnectScripted(), 0);
  // A failed connect writes no line.
  EXPECT_TRUE(ReadLines(log).empty());

  m_provider.FailOpen("");
  ASSERT_EQ(ConnectScripted(), 1);
  std::vector<std::string> lines = ReadLines(log);
  ASSERT_EQ(lines.size(), 2u);
  // The lines keep their trailing \r because ReadLines opens the file in binary and getline splits
  // at \n only; the two spaces after VERSION are part of the expected text.
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} : PROVIDER : SCRIPTED\.1\r)")))
      << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} : VERSION  : 2\.8\r)")))
      << lines[1];

  // The switches stay on: a close writes nothing, the next connect two lines.
  ASSERT_EQ(m_db.Close(), 1);
  m_provider.SetProviderName("SCRIPTED.2");
  ASSERT_EQ(ConnectScripted(), 1);
  lines = ReadLines(log);
  // The file is appended to, not rewritten: the first connect's two lines stay and the second
  // connect adds two more.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_THAT(lines[2], HasSubstr(" : PROVIDER : SCRIPTED.2\r"));
  // The version was not changed, so it repeats while the provider name shows the new value.
  EXPECT_THAT(lines[3], HasSubstr(" : VERSION  : 2.8\r"));
}

TEST_F(SessionTest, NoLogFolderMeansNoLogAndNoFolderCreated) {
  TempFolder home;
  ScopedEnvironment env;
  env.Set("VANTREL_HOME", home.Path());
  // The connect still succeeds without the folder.
  ASSERT_EQ(ConnectScripted(), 1);
  EXPECT_FALSE(std::filesystem::exists(home / "Log"));
}

}  // namespace
