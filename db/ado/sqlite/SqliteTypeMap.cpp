/*
 * Maps a column's declared SQLite type to an ADO type code, defined size, flags and maximum
 * length. It upper-cases the declaration and tests for key substrings in a fixed order, so the
 * first matching family wins. Storage-class mapping gives the answer for a column whose
 * declaration matches no family.
 */
#include "db/ado/sqlite/SqliteTypeMap.h"

#include <sqlite3.h>

#include <charconv>
#include <string>

#include "db/ado/DataTypes.h"

namespace ado::provider {

namespace {

// ADO's sizes of unbounded text (characters) and binary (bytes) columns.
constexpr long kLongTextSize = 1073741823;
constexpr long kLongBinarySize = 2147483647;

// Only ASCII letters change; other bytes, such as UTF-8 sequences, pass through unchanged.
std::string Upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The first number inside the parentheses of "VARCHAR(20)", or -1.
long DeclaredLength(const std::string& text) {
  // Skips spaces after '(' and reads leading digits: "VARCHAR( 20)" gives 20, "TEXT" and "CHAR(x)"
  // give -1, and "CHAR(-5)" or a number too large for long also give -1.
  size_t open = text.find('(');
  if (open == std::string::npos) return -1;
  size_t pos = open + 1;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  long value = -1;
  auto result = std::from_chars(text.data() + pos, text.data() + text.size(), value);
  if (result.ec != std::errc() || value < 0) return -1;
  return value;
}

SqliteColumnType Make(int type, long definedSize, long attributes = 0, long maxLength = -1) {
  return SqliteColumnType{type, definedSize, attributes, maxLength};
}

SqliteColumnType LongText() { return Make(adLongVarWChar, kLongTextSize, adFldLong); }

}  // namespace

// An empty declaration returns the default value, whose type 0 tells the caller to fall back.
SqliteColumnType MapSqliteDeclaredType(std::string_view declared) {
  const std::string type = Upper(declared);
  if (type.empty()) return {};
  // Checked in this order because the names overlap ("DATETIME" holds
  // "TIME", "BIGINT" holds "INT").
  if (Contains(type, "BOOL")) return Make(adBoolean, 2);
  // Any name holding "INT" lands in this family, for example "POINT" gives adInteger.
  if (Contains(type, "INT")) {
    if (Contains(type, "BIGINT") || Contains(type, "INT8")) return Make(adBigInt, 8);
    if (Contains(type, "SMALLINT") || Contains(type, "INT2")) return Make(adSmallInt, 2);
    if (Contains(type, "TINYINT")) return Make(adUnsignedTinyInt, 1);
    return Make(adInteger, 4);
  }
  // "NVARCHAR(50)" gives adVarWChar with size and maximum length 50; "CHAR(0)" or an unsized
  // "TEXT" gives long text.
  if (Contains(type, "CHAR") || Contains(type, "CLOB") || Contains(type, "TEXT")) {
    long length = DeclaredLength(type);
    if (length <= 0) return LongText();
    return Make(adVarWChar, length, 0, length);
  }
  // "VARBINARY(16)" gives adVarBinary of 16 bytes, with no maximum length recorded.
  if (Contains(type, "BINARY")) {
    long length = DeclaredLength(type);
    if (length <= 0) return Make(adLongVarBinary, kLongBinarySize, adFldLong);
    return Make(adVarBinary, length);
  }
  if (Contains(type, "BLOB")) return Make(adLongVarBinary, kLongBinarySize, adFldLong);
  // The prefixes "FLOA" and "DOUB" catch FLOAT and DOUBLE as well as DOUBLE PRECISION.
  if (Contains(type, "REAL") || Contains(type, "FLOA") || Contains(type, "DOUB")) return Make(adDouble, 8);
  if (Contains(type, "NUMERIC") || Contains(type, "DECIMAL")) return Make(adNumeric, 19);
  // "DATETIME" contains "DATE" and is matched here before the bare TIME test below.
  if (Contains(type, "TIMESTAMP") || Contains(type, "DATE")) return Make(adDBTimeStamp, 16);
  if (Contains(type, "TIME")) return Make(adDBTime, 6);
  return {};
}

// SQLITE_TEXT, SQLITE_NULL and any unknown value all map to long text.
SqliteColumnType MapSqliteStorageClass(int storageClass) {
  switch (storageClass) {
    case SQLITE_INTEGER:
      return Make(adBigInt, 8);
    case SQLITE_FLOAT:
      return Make(adDouble, 8);
    case SQLITE_BLOB:
      return Make(adLongVarBinary, kLongBinarySize, adFldLong);
    default:
      return LongText();
  }
}

}  // namespace ado::provider
