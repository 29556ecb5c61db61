/*
 * Checks how ResolveConnectionString turns each connection-string form into a ConnectionTarget:
 * either an ODBC string or, for a SQLite file, the file's path. The list of installed ODBC driver
 * names passed alongside decides which driver an SQLOLEDB string maps to. Failures come back as
 * Error exceptions whose messages must not echo secrets. The helpers ParseConnectionAttributes,
 * FindAttribute, QuoteOdbcValue, AddCredentials and InstalledOdbcDrivers are exercised on their
 * own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/ado/ConnectionString.h"
#include "db/ado/Provider.h"
#include "tests/ado/TestDatabase.h"

namespace ado::provider {
namespace {

// Installed-driver lists for the cases: kFreeTdsOnly has no "SQL Server" entry, so SQL Server
// forms fall back to FreeTDS, while kWithSqlServer has one, so they keep it.
const std::vector<std::string> kFreeTdsOnly = {"FreeTDS", "SQLite3", "PostgreSQL Unicode"};
const std::vector<std::string> kWithSqlServer = {"FreeTDS", "SQL Server"};

// label tags every failure message, drivers is the installed list given to the resolver (empty
// where the form does not depend on it), and expected is the exact ODBC text.
struct TranslationCase {
  const char* label;
  std::string input;
  std::vector<std::string> drivers;
  std::string expected;  // the ODBC connection string
};

// In the ODBC form the PWD value runs to the end of the string: "PWD=a;DSN=evil;" yields
// PWD={a;DSN=evil}, so a ';' in a password cannot add attributes. A ';;' left inside a DSN-less
// data source comes out as a single ';'.
TEST(ConnectionStringTest, TranslatesTheSessionsFormsToOdbcStrings) {
  const TranslationCase cases[] = {
      {"odbc form: data source names the DSN, DSN becomes DATABASE",
       "ODBC;Data Source=mydsn;DSN=sales;UID=sa;PWD=secret;", {}, "DSN=mydsn;DATABASE=sales;UID=sa;PWD=secret;"},
      {"odbc form: empty values are left out so the DSN's own settings hold", "ODBC;Data Source=mydsn;DSN=;UID=;PWD=;",
       {}, "DSN=mydsn;"},
      {"odbc form: keywords in any case", "odbc;data source=d;dsn=x;uid=u;pwd=p;", {}, "DSN=d;DATABASE=x;UID=u;PWD=p;"},
      {"odbc form: a password with ';' cannot add attributes", "ODBC;Data Source=mydsn;DSN=;UID=sa;PWD=a;DSN=evil;",
       {}, "DSN=mydsn;UID=sa;PWD={a;DSN=evil};"},
      {"odbc form: braces in a password are quoted", "ODBC;Data Source=d;DSN=;UID=u;PWD=x}{y;", {},
       "DSN=d;UID=u;PWD={x}}{y};"},
      {"odbc form: DSN-less data source keeps its attributes",
       "ODBC;Data Source=Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5432;DSN=vantrel;UID=u;PWD=p;", {},
       "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5432;DATABASE=vantrel;UID=u;PWD=p;"},
      {"odbc form: DSN-less data source that names its database keeps it",
       "ODBC;Data Source=Driver={X};Database=a;DSN=b;UID=;PWD=;", {}, "Driver={X};Database=a;"},
      {"odbc form: DSN-less data source with a trailing ';'", "ODBC;Data Source=Driver={X};Server=h;;DSN=;UID=u;PWD=;",
       {}, "Driver={X};Server=h;UID=u;"},
      {"odbc form without Data Source passes on", "ODBC;DSN=direct;UID=u", {}, "DSN=direct;UID=u"},
      {"driver form passes as it is", "driver={SQLite3};Database=/tmp/x.db;", {}, "driver={SQLite3};Database=/tmp/x.db;"},
      {"sql server driver form after blanks, driver installed", "  DRIVER={sql server};SERVER=s;Database=d;UID=;PWD=;",
       kWithSqlServer, "DRIVER={sql server};SERVER=s;Database=d;UID=;PWD=;"},
      {"sql server driver form without that driver goes to FreeTDS",
       "driver={sql server};SERVER=(local);Database=d;UID=;PWD=;", kFreeTdsOnly,
       "Driver={FreeTDS};Server=127.0.0.1;Database=d;"},
      {"sqloledb: FreeTDS when no SQL Server driver, (local) is this host",
       "Provider=SQLOLEDB; Server=(local); User Id=sa; Password=pw; Initial Catalog=master;", kFreeTdsOnly,
       "Driver={FreeTDS};Server=127.0.0.1;Database=master;UID=sa;PWD=pw;"},
      {"sqloledb: the installed SQL Server driver, values quoted",
       "Provider=SQLOLEDB; Server=db1\\inst; User Id=sa; Password=p;w; Initial Catalog=売上;", kWithSqlServer,
       "Driver={SQL Server};Server=db1\\inst;Database=売上;UID=sa;PWD={p;w};"},
      {"sqloledb: empty password and database left out",
       "Provider=SQLOLEDB; Server=host; User Id=sa; Password=; Initial Catalog=;", kFreeTdsOnly,
       "Driver={FreeTDS};Server=host;UID=sa;"},
  };
  // Each case must resolve to an ODBC target; a thrown Error is reported with the case's label,
  // and the loop goes on so one bad case does not hide the rest.
  for (const TranslationCase& c : cases) {
    ConnectionTarget target;
    try {
      target = ResolveConnectionString(c.input, c.drivers);
    } catch (const Error& e) {
      ADD_FAILURE() << c.label << ": " << e.what();
      continue;
    }
    EXPECT_EQ(target.kind, ConnectionTarget::Kind::Odbc) << c.label;
    EXPECT_EQ(target.text, c.expected) << c.label;
  }
}

// An unknown Provider, a string with neither provider nor driver, and an empty string each throw
// an Error with a non-empty message. The check for "tiger", the password in two of them, shows the
// message does not repeat the input.
TEST(ConnectionStringTest, UnknownFormsFailClearlyWithoutRepeatingTheString) {
  const std::string cases[] = {
      "Provider=MSDAORA;Data Source=orcl;User ID=scott;Password=tiger;",
      "Server=host;Password=tiger;",
      "",
  };
  for (const std::string& input : cases) {
    try {
      ResolveConnectionString(input, kFreeTdsOnly);
      ADD_FAILURE() << "accepted: " << input;
    } catch (const Error& e) {
      std::string message = e.what();
      EXPECT_FALSE(message.empty()) << input;
      EXPECT_EQ(message.find("tiger"), std::string::npos) << message;
    }
  }
}

// With the Jet provider the file's first bytes, not its extension, choose the target: a SQLite
// file opens directly, an Access file goes through the MDBTools ODBC driver, and anything else
// fails.
TEST(ConnectionStringTest, JetFormOpensTheFileByItsFirstBytes) {
  ado::test::TempFolder folder;
  // The ';' in this file name stays part of the Data Source value, as the expected target text
  // shows.
  const std::string sqlite = folder.File("data;base.db");
  ado::test::CreateSqliteFile(sqlite);
  const std::string jet = folder.File("old.mdb");
  // 24 header bytes that the resolver takes for an Access file; the explicit length keeps the
  // embedded zero bytes that a C string would cut short.
  ado::test::WriteFile(jet, std::string("\x00\x01\x00\x00Standard Jet DB\x00\x01\x00\x00\x00", 24));
  const std::string text = folder.File("notes.txt");
  ado::test::WriteFile(text, "just some text, not a database");
  // Never created; the final check shows that resolving does not create it either.
  const std::string missing = folder.File("missing.mdb");
  // The blank before '=' in "Data Source =" is trimmed by the parser.
  auto jetString = [](const std::string& path) { return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source =" + path; };

  // Even with only kFreeTdsOnly installed, a SQLite file resolves to Kind::Sqlite with the path
  // itself as text.
  ConnectionTarget target = ResolveConnectionString(jetString(sqlite), kFreeTdsOnly);
  EXPECT_EQ(target.kind, ConnectionTarget::Kind::Sqlite);
  EXPECT_EQ(target.text, sqlite);

  // With "MDBTools" installed, the Access file becomes an ODBC string that gives its path in DBQ,
  // unquoted.
  target = ResolveConnectionString(jetString(jet), {"MDBTools"});
  EXPECT_EQ(target.kind, ConnectionTarget::Kind::Odbc);
  EXPECT_EQ(target.text, "Driver={MDBTools};DBQ=" + jet + ";");

  struct Failure {
    std::string path;
    std::string mentions;
  };
  // Each of these fails with kFreeTdsOnly installed. mentions is a fragment the message must
  // contain, and for the text file and the missing file it quotes the path; the last case passes
  // the temporary folder itself.
  const Failure failures[] = {
      {jet, "MDB Tools の ODBC ドライバーが必要"},
      {text, "\"" + text + "\" は SQLite のデータベースファイルでも Access のデータベースファイルでもありません。"},
      {missing, "データベースファイル \"" + missing + "\" がありません。"},
      {folder.Path(), "フォルダー"},
  };
  for (const Failure& f : failures) {
    try {
      ResolveConnectionString(jetString(f.path), kFreeTdsOnly);
      ADD_FAILURE() << "accepted " << f.path;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(f.mentions), std::string::npos) << e.what();
    }
  }
  EXPECT_FALSE(ado::test::FileExists(missing));
}

// Keys and values are trimmed. {..} with '}}', "..." with '""' and '..' with '''' each unquote to
// a single closing character. The ';' inside the unquoted Path value /tmp/a;b.db stays in it, and
// Empty= yields an empty string, giving six attributes.
TEST(ConnectionStringTest, ParsesBracesQuotesAndUnquotedSemicolons) {
  std::vector<ConnectionAttribute> attributes = ParseConnectionAttributes(
      " Provider = SQLOLEDB ; Driver={a;b}}c} ; Password=\"x\"\";y\"; Name='it''s'; Path=/tmp/a;b.db ;Empty=;");
  ASSERT_EQ(attributes.size(), 6u);
  EXPECT_EQ(attributes[0].key, "Provider");
  EXPECT_EQ(attributes[0].value, "SQLOLEDB");
  EXPECT_EQ(attributes[1].value, "a;b}c");
  EXPECT_EQ(attributes[2].value, "x\";y");
  EXPECT_EQ(attributes[3].value, "it's");
  EXPECT_EQ(attributes[4].value, "/tmp/a;b.db");
  EXPECT_EQ(attributes[5].value, "");
  // FindAttribute takes candidate keys and matches them regardless of case, returning a pointer to
  // the value or null. "missing" is absent, and "PATH" finds Path.
  ASSERT_NE(FindAttribute(attributes, {"missing", "PATH"}), nullptr);
  EXPECT_EQ(*FindAttribute(attributes, {"missing", "PATH"}), "/tmp/a;b.db");
}

TEST(ConnectionStringTest, ListsTheInstalledOdbcDrivers) {
  // The SQLite ODBC driver is installed wherever these tests run (the
  // conformance tests use it too).
  std::vector<std::string> drivers = InstalledOdbcDrivers();
  EXPECT_NE(std::find(drivers.begin(), drivers.end(), "SQLite3"), drivers.end());
}

// Braces are added only when needed: a space alone does not need them, a ';' does. "{x}" traces as
// '{' + "{x}}" + '}', since only '}' is doubled inside, and an empty value stays empty.
TEST(ConnectionStringTest, QuotesOdbcValuesOnlyWhenNeeded) {
  EXPECT_EQ(QuoteOdbcValue("plain value"), "plain value");
  EXPECT_EQ(QuoteOdbcValue("a;b"), "{a;b}");
  EXPECT_EQ(QuoteOdbcValue("{x}"), "{{x}}}");
  EXPECT_EQ(QuoteOdbcValue(""), "");
}

// For a driver form, AddCredentials supplies a ';' if the text lacks one and appends UID and PWD,
// quoting with braces; with both empty it only ensures the trailing ';'. An "ODBC;" form is
// rewritten with DSN= and without the empty placeholders.
TEST(ConnectionStringTest, AddsCredentialsInTheFormsOwnNames) {
  EXPECT_EQ(AddCredentials("driver={X};Server=s", "u", "p;q"), "driver={X};Server=s;UID=u;PWD={p;q};");
  EXPECT_EQ(AddCredentials("driver={X};", "", ""), "driver={X};");
  EXPECT_EQ(AddCredentials("ODBC;Data Source=d;DSN=;UID=;PWD=;", "u", "p"), "ODBC;DSN=d;UID=u;PWD=p;");

  // The OLE DB form gets "User ID" and a double-quoted "Password" inserted right after Provider,
  // with the empty originals left in place; resolving the result shows the inserted values are the
  // ones used.
  std::string oleDb = AddCredentials("Provider=SQLOLEDB; Server=s; User Id=; Password=;", "me", "a;b");
  EXPECT_EQ(oleDb, "Provider=SQLOLEDB;User ID=me;Password=\"a;b\"; Server=s; User Id=; Password=;");
  EXPECT_EQ(ResolveConnectionString(oleDb, kFreeTdsOnly).text, "Driver={FreeTDS};Server=s;UID=me;PWD={a;b};");
}

}  // namespace
}  // namespace ado::provider
