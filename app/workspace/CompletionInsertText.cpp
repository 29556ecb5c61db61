/*
 * Decides whether a catalog name can go into the editor bare or must be quoted for the given
 * dialect, and quotes it in the given style when needed. Names are checked byte by byte first,
 * then against the dialect's reserved words.
 */
#include "app/workspace/CompletionInsertText.h"

#include <algorithm>
#include <span>

#include "db/ReservedWords.h"

namespace {

bool IsAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsReserved(std::string_view name, kormdb::SqlDialect dialect) {
  std::string upper(name);
  for (char& c : upper) {
    // Only ASCII letters are folded, so bytes of multibyte characters stay as they are.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  const auto contains = [&upper](std::span<const std::string_view> words) {
    return std::find(words.begin(), words.end(), upper) != words.end();
  };
  // A name reserved by either set is quoted where the back end is unknown.
  if (dialect == kormdb::SqlDialect::SqlServer) return contains(kormdb::SqlServerReservedWords());
  if (dialect == kormdb::SqlDialect::Any) {
    return contains(kormdb::SqlServerReservedWords()) || contains(kormdb::OdbcReservedWords());
  }
  // PostgreSQL, SQLite and MySQL are checked against the ODBC list only.
  return contains(kormdb::OdbcReservedWords());
}

}  // namespace

bool NameNeedsQuotes(std::string_view name, kormdb::SqlDialect dialect) {
  if (name.empty()) return true;
  // With Any, every byte of 0x80 or above forces quotes; other dialects count such bytes as
  // letters.
  const bool wideLetters = dialect != kormdb::SqlDialect::Any;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c >= 0x80) {
      if (!wideLetters) return true;
      continue;
    }
    // "Orders" is quoted on PostgreSQL, while "orders" goes on to the remaining checks.
    if (c >= 'A' && c <= 'Z' && dialect == kormdb::SqlDialect::PostgreSql) return true;
    if (IsAsciiLetter(c) || c == '_') continue;
    // A digit is allowed only after the first byte: "t1" passes, "1t" is quoted.
    if (c >= '0' && c <= '9' && i > 0) continue;
    return true;
  }
  // "select" passes every byte check but is still quoted as a reserved word.
  return IsReserved(name, dialect);
}

std::string CompletionInsertText(std::string_view name, kormdb::SqlDialect dialect, sqlnames::QuoteStyle style) {
  return NameNeedsQuotes(name, dialect) ? sqlnames::QuoteIdentifier(name, style) : std::string(name);
}
