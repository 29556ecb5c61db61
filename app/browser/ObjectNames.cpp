/*
 * Picks how catalog names are quoted for a session and builds the SELECT, DROP PROCEDURE and
 * sp_helptext statements around a quoted name; an Access-type session whose file starts with the
 * SQLite header gets double quotes.
 */
#include "app/browser/ObjectNames.h"

#include <cstdio>
#include <cstring>

#include "db/AdoDatabase.h"

namespace {

// False when the file cannot be opened or is shorter than the 16-byte header, so such a file
// counts as not SQLite.
bool IsSqliteFile(const std::string& path) {
  static constexpr char kMagic[] = "SQLite format 3";  // with its terminating zero: 16 bytes
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char header[sizeof kMagic] = {};
  const bool read = std::fread(header, 1, sizeof header, file) == sizeof header;
  std::fclose(file);
  return read && std::memcmp(header, kMagic, sizeof kMagic) == 0;
}

}  // namespace

sqlnames::QuoteStyle ObjectQuoteStyle(int dbType, bool sqlServerLike, const std::string& databaseFile) {
  if (sqlServerLike) return sqlnames::QuoteStyle::Brackets;
  if (dbType == DB_ACCESS && !IsSqliteFile(databaseFile)) return sqlnames::QuoteStyle::Brackets;
  return sqlnames::QuoteStyle::DoubleQuotes;
}

std::string SelectAllSql(const std::string& table, sqlnames::QuoteStyle style, char driverQuote) {
  return "SELECT * FROM " + sqlnames::QuoteIdentifier(table, style, driverQuote);
}

std::string DropProcedureSql(const std::string& procedure, sqlnames::QuoteStyle style, char driverQuote) {
  return "DROP PROCEDURE " + sqlnames::QuoteIdentifier(procedure, style, driverQuote);
}

// The name goes in as a quoted literal, not an identifier, so the style plays no part.
std::string HelpTextSql(const std::string& procedure) { return "sp_helptext " + sqlnames::QuoteLiteral(procedure); }
