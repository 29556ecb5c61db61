// What the ODBC provider asks of a driver before it connects: the settings
// per driver family, the driver found behind a connection string, and a
// connection string with Japanese text reaching a driver that has only ANSI
// entry points (SQLite's) unchanged.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/ado/ConnectionString.h"
#include "db/ado/odbc/OdbcDriverProfile.h"
#include "db/ado/odbc/OdbcProvider.h"
#include "tests/odbc/OdbcTestSupport.h"

namespace vantrel::test {
namespace {

using ado::odbc::OdbcDriverFamily;
using ado::odbc::OdbcDriverProfile;
using ado::odbc::OdbcDriverSettings;

// Parses the settled string back into attributes and returns the value under key, or the marker
// (none) when it is absent, so a case can expect absence as a plain string.
std::string Value(const std::string& text, std::string_view key) {
  const auto attributes = ado::provider::ParseConnectionAttributes(text);
  // Only the one keyword asked for is passed, so an alias such as B9 in the string is not found
  // here; that is why the short-form case expects (none).
  const std::string* value = ado::provider::FindAttribute(attributes, {key});
  return value == nullptr ? "(none)" : *value;
}

// Each case applies a family's settings and reads back one key. For PostgreSQL the layer adds
// BoolsAsChar, KeepaliveTime, KeepaliveInterval, UseDeclareFetch and Fetch unless the string
// already sets them, also in lower case or by alias. SQLite gets NoCreat, and FreeTDS and MariaDB
// get nothing.
TEST(OdbcDriverSettingsTest, AddsWhatNeitherTheStringNorItsDataSourceSets) {
  const OdbcDriverProfile postgres{OdbcDriverFamily::PostgreSql, "psqlodbcw.so", ""};
  // postgresDsn differs from postgres only by "pg", the one data source name dsnSets answers yes
  // for.
  const OdbcDriverProfile postgresDsn{OdbcDriverFamily::PostgreSql, "psqlodbcw.so", "pg"};
  const OdbcDriverProfile sqlite{OdbcDriverFamily::Sqlite, "libsqlite3odbc.so", ""};
  const OdbcDriverProfile freetds{OdbcDriverFamily::FreeTds, "libtdsodbc.so", ""};
  const OdbcDriverProfile mariaDb{OdbcDriverFamily::MariaDb, "libmaodbc.so", ""};
  // The data source "pg" sets the keep-alive interval by its short name.
  auto dsnSets = [](std::string_view dsn, std::string_view keyword) { return dsn == "pg" && keyword == "D2"; };
  // label names the case in failure output, key is the single attribute checked, and expected is
  // its value after Apply or (none).
  struct Case {
    const char* label;
    OdbcDriverProfile profile;
    std::string text;
    const char* key;
    const char* expected;
  };
  // Several texts end without a semicolon, so the added settings must still parse as attributes of
  // their own and not run into the last value.
  const Case cases[] = {
      {"booleans", postgres, "Driver={PostgreSQL Unicode};Server=h", "BoolsAsChar", "0"},
      {"keep-alive idle", postgres, "Driver={PostgreSQL Unicode};Server=h", "KeepaliveTime", "30"},
      {"keep-alive interval", postgres, "Driver={PostgreSQL Unicode};Server=h;", "KeepaliveInterval", "10"},
      {"server-side cursor", postgres, "Driver={PostgreSQL Unicode};Server=h", "UseDeclareFetch", "1"},
      {"rows per fetch", postgres, "Driver={PostgreSQL Unicode};Server=h", "Fetch", "10000"},
      {"user's whole results win", postgres, "Driver={PostgreSQL Unicode};UseDeclareFetch=0;", "UseDeclareFetch", "0"},
      {"user's booleans win", postgres, "Driver={PostgreSQL Unicode};BoolsAsChar=1;", "BoolsAsChar", "1"},
      {"user's short form wins", postgres, "Driver={PostgreSQL Unicode};B9=1;", "BoolsAsChar", "(none)"},
      {"user's idle time wins", postgres, "Driver={PostgreSQL Unicode};keepalivetime=77;", "KeepaliveTime", "77"},
      {"data source's interval wins", postgresDsn, "DSN=pg;", "KeepaliveInterval", "(none)"},
      {"data source without idle time", postgresDsn, "DSN=pg;", "KeepaliveTime", "30"},
      {"sqlite never creates", sqlite, "Driver={SQLite3};Database=/x.db;", "NoCreat", "1"},
      {"sqlite user's choice", sqlite, "Driver={SQLite3};Database=/x.db;NoCreat=0;", "NoCreat", "0"},
      {"freetds keeps its own", freetds, "Driver={FreeTDS};Server=h;", "KeepaliveTime", "(none)"},
      {"mariadb as written", mariaDb, "Driver={MariaDB Unicode};Server=h", "OPTION", "(none)"},
  };
  for (const Case& c : cases) {
    // Apply gets dsnSets to ask whether the named data source already holds a keyword; with DSN=pg
    // the interval is left out, but KeepaliveTime is still added because the data source does not
    // set it.
    const std::string settled = OdbcDriverSettings::Apply(c.text, c.profile, dsnSets);
    // The check that follows uses rfind at position 0, which can match only at the start, so it
    // proves Apply appends after the caller's text and never rewrites it.
    EXPECT_EQ(Value(settled, c.key), c.expected) << c.label << ": " << settled;
    // What the caller wrote stays in front, unchanged.
    EXPECT_EQ(settled.rfind(c.text, 0), 0u) << c.label << ": " << settled;
  }
  // A family that adds nothing must return the string byte for byte, braced value with a semicolon
  // included.
  const std::string plain = "Driver={FreeTDS};Server=h;PWD={a;b};";
  EXPECT_EQ(OdbcDriverSettings::Apply(plain, freetds, dsnSets), plain);
}

// The cursor mode is the layer's to switch only where the layer chose it, not
// where the user's string or data source set it either way.
TEST(OdbcDriverSettingsTest, ServerCursorsAreTheLayersOnlyWhereItAddedThem) {
  const OdbcDriverProfile postgres{OdbcDriverFamily::PostgreSql, "psqlodbcw.so", ""};
  const OdbcDriverProfile postgresDsn{OdbcDriverFamily::PostgreSql, "psqlodbcw.so", "pg"};
  const OdbcDriverProfile sqlite{OdbcDriverFamily::Sqlite, "libsqlite3odbc.so", ""};
  // Here dsnSets answers for B6, and by the cases below a string with B6=1 or the data source pg
  // counts as having set the cursor mode itself.
  auto dsnSets = [](std::string_view dsn, std::string_view keyword) { return dsn == "pg" && keyword == "B6"; };
  struct Case {
    OdbcDriverProfile profile;
    std::string text;
    bool added;
  };
  // UseDeclareFetch=1 inside the braced Pwd value is part of a password and not a setting, so the
  // layer still adds the cursor mode and owns it; SQLite never gets server cursors.
  const Case cases[] = {
      {postgres, "Driver={PostgreSQL Unicode};Server=h", true},
      {postgres, "Driver={PostgreSQL Unicode};UseDeclareFetch=1;", false},
      {postgres, "Driver={PostgreSQL Unicode};usedeclarefetch=0;", false},
      {postgres, "Driver={PostgreSQL Unicode};B6=1;", false},
      {postgres, "Driver={PostgreSQL Unicode};Pwd={UseDeclareFetch=1};", true},
      {postgresDsn, "DSN=pg;", false},
      {sqlite, "Driver={SQLite3};Database=/x.db;", false},
  };
  for (const Case& c : cases) {
    const std::string settled = OdbcDriverSettings::Apply(c.text, c.profile, dsnSets);
    // AddedServerCursors sees both the caller's text and the settled one, so it can report whether
    // Apply put the cursor setting in or the caller already had it in either form.
    EXPECT_EQ(OdbcDriverSettings::AddedServerCursors(c.text, settled), c.added) << c.text;
  }
}

// The driver is found from the Driver keyword, written in any case, by braced name or by library
// path. A name or data source that cannot be resolved gives Other.
TEST(OdbcDriverSettingsTest, FindsTheDriverBehindAConnectionString) {
  struct Case {
    const char* text;
    OdbcDriverFamily family;
  };
  const Case cases[] = {
      {"Driver={SQLite3};Database=/tmp/x.db;", OdbcDriverFamily::Sqlite},
      {"driver={PostgreSQL Unicode};Server=127.0.0.1", OdbcDriverFamily::PostgreSql},
      {"Driver=/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so;Server=h", OdbcDriverFamily::FreeTds},
      {"Driver={MariaDB Unicode};Server=127.0.0.1;Port=3306", OdbcDriverFamily::MariaDb},
      {"Driver=/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so;", OdbcDriverFamily::MariaDb},
      {"Driver={No Such Driver};", OdbcDriverFamily::Other},
      {"DSN=no_such_data_source_here;", OdbcDriverFamily::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(OdbcDriverSettings::Profile(c.text).family, c.family) << c.text;

  // Runs only where VANTREL_PG_DSN is set and not empty; a DSN must then resolve through to its
  // PostgreSQL driver and keep its name in the profile's dsn field.
  const char* dsn = std::getenv("VANTREL_PG_DSN");
  if (dsn != nullptr && *dsn != '\0') {
    const OdbcDriverProfile profile = OdbcDriverSettings::Profile(std::string("DSN=") + dsn + ";");
    EXPECT_EQ(profile.family, OdbcDriverFamily::PostgreSql);
    EXPECT_EQ(profile.dsn, dsn);
  }
  // The library found for each profile is what HasWideEntryPoints is asked about.
  EXPECT_FALSE(OdbcDriverSettings::HasWideEntryPoints(OdbcDriverSettings::Profile("Driver={SQLite3};").library));
  EXPECT_TRUE(OdbcDriverSettings::HasWideEntryPoints(OdbcDriverSettings::Profile("Driver={PostgreSQL Unicode};").library));
}

// What a driver answers for SQL_IDENTIFIER_QUOTE_CHAR: one character is the
// quote; a blank means it cannot quote, and then double quotes are the best guess.
TEST(OdbcDriverSettingsTest, IdentifierQuoteIsTheDriversOneCharacter) {
  struct Case {
    const char* reported;
    char quote;
  };
  // Only exactly one non-blank character counts as the quote; a blank, an empty answer or two
  // characters all fall back to a double quote.
  const Case cases[] = {
      {"`", '`'}, {"\"", '"'}, {" ", '"'}, {"", '"'}, {"``", '"'},
  };
  for (const Case& c : cases) EXPECT_EQ(OdbcDriverSettings::IdentifierQuote(c.reported), c.quote) << c.reported;
}

// The folder and the file are named in Japanese: the driver must open the
// existing file, and a missing one must fail without leaving any file.
TEST(OdbcDriverSettingsTest, SqliteDriverOpensJapanesePathsAndNeverCreatesAFile) {
  // UniqueName keeps runs apart in the shared temp directory, and the Japanese folder name puts
  // non-ASCII text in the directory part as well as in the file name.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / (UniqueName("vantrel_日本語"));
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "売上データ.db";
  sqlite3* db = nullptr;
  // The database is made directly through sqlite3, so the file exists before the ODBC driver ever
  // sees it.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE 商品 (名前 TEXT); INSERT INTO 商品 VALUES ('りんご')", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  {
    // The session lives only in this block, so it is closed before the folder is listed and
    // removed.
    auto session = ado::provider::OpenOdbcSession("Driver={SQLite3};Database=" + file.string() + ";", 10);
    const OdbcResult result = Query(*session, "SELECT 名前 FROM 商品");
    ASSERT_EQ(result.Rows(), 1u);
    EXPECT_EQ(result.At(0, 0).ToString(), "りんご");
  }

  // Three paths that must fail: a Japanese file name, an ASCII one, and a file inside a folder
  // that does not exist.
  const std::vector<std::string> missing = {(folder / "ない.db").string(), (folder / "none.db").string(),
                                            (folder.parent_path() / "存在しないフォルダ" / "x.db").string()};
  for (const std::string& path : missing) {
    try {
      ado::provider::OpenOdbcSession("Driver={SQLite3};Database=" + path + ";", 10);
      // Reaching this line means a missing file opened; the failure is recorded and the loop goes
      // on to the next path.
      ADD_FAILURE() << path << " opened";
    } catch (const ado::Error& e) {
      // The message must quote the path exactly as given, so the Japanese text also has to reach
      // the error unchanged.
      EXPECT_NE(std::string(e.what()).find("\"" + path + "\" がありません"), std::string::npos) << e.what();
    }
  }
  std::vector<std::string> left;
  // Only the database made above may be left, so a driver that created a file for any missing path
  // fails here. Because these checks are EXPECTs, the removal below still runs after a failure.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"売上データ.db"});
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vantrel::test
