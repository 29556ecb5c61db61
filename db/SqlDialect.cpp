/*
 * Maps a provider name to an SQL dialect: the exact name "SQLite" first, then the ODBC driver
 * family that the driver settings recognise, and failing that, substrings of the library's file
 * name checked without regard to case.
 */
#include "db/SqlDialect.h"

#include <algorithm>
#include <cctype>

#include "db/ado/odbc/OdbcDriverProfile.h"

namespace kormdb {

namespace {

bool ContainsNoCase(std::string_view text, std::string_view part) {
  return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         }) != text.end();
}

}  // namespace

SqlDialect DialectOfProvider(std::string_view provider) {
  if (provider == "SQLite") return SqlDialect::Sqlite;
  using ado::odbc::OdbcDriverFamily;
  switch (ado::odbc::OdbcDriverSettings::FamilyOfLibrary(provider)) {
    case OdbcDriverFamily::PostgreSql:
      return SqlDialect::PostgreSql;
    case OdbcDriverFamily::Sqlite:
      return SqlDialect::Sqlite;
    case OdbcDriverFamily::FreeTds:
      return SqlDialect::SqlServer;
    case OdbcDriverFamily::MariaDb:
      return SqlDialect::MySql;
    case OdbcDriverFamily::Other:
      break;
  }
  // Only the text after the last slash is searched: for /opt/mysql/lib/libfoo.so the directory's
  // mysql is ignored and the result is Any.
  const size_t slash = provider.rfind('/');
  const std::string_view file = slash == std::string_view::npos ? provider : provider.substr(slash + 1);
  if (ContainsNoCase(file, "maodbc") || ContainsNoCase(file, "myodbc") || ContainsNoCase(file, "mariadb") ||
      ContainsNoCase(file, "mysql")) {
    return SqlDialect::MySql;
  }
  // Microsoft's own driver for Linux.
  if (ContainsNoCase(file, "msodbcsql")) return SqlDialect::SqlServer;
  return SqlDialect::Any;
}

}  // namespace kormdb
