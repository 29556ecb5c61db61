#include "db/ado/odbc/OdbcTypeMap.h"

#include <limits>

#include "db/ado/AsciiCase.h"
#include "db/ado/DataTypes.h"

namespace ado::odbc {

namespace {

OdbcColumnType Fixed(int adoType, long definedSize, OdbcValueKind kind, SQLSMALLINT cType, std::size_t bytes) {
  OdbcColumnType t;
  t.adoType = adoType;
  t.definedSize = definedSize;
  t.kind = kind;
  t.cType = cType;
  t.elementBytes = bytes;
  t.fixedSize = true;
  return t;
}

long SizeOrUnknown(SQLULEN columnSize) {
  if (columnSize == 0 || columnSize > static_cast<SQLULEN>(std::numeric_limits<int>::max())) {
    return std::numeric_limits<int>::max();
  }
  return static_cast<long>(columnSize);
}

OdbcColumnType Variable(int adoType, SQLULEN columnSize, OdbcValueKind kind, bool isLongType) {
  OdbcColumnType t;
  t.adoType = adoType;
  t.definedSize = SizeOrUnknown(columnSize);
  t.isLongType = isLongType;
  t.kind = kind;
  t.cType = kind == OdbcValueKind::Binary ? SQL_C_BINARY : SQL_C_WCHAR;
  if (!isLongType && columnSize > 0 && columnSize <= OdbcTypeMap::kMaxBoundSize) {
    // Room for characters outside the BMP (two UTF-16 units each) and the NUL.
    t.elementBytes = kind == OdbcValueKind::Binary ? columnSize : (columnSize * 2 + 1) * sizeof(SQLWCHAR);
  }
  return t;
}

// Read as the driver's UTF-8 text (SQL_C_CHAR): the drivers these forms are
// for hand their text over as it is, which saves a conversion to UTF-16 and
// back per cell. A bound cell has room for maxBytes; 0 reads cells whole.
void ReadAsUtf8(OdbcColumnType& t, OdbcTextForm form, std::size_t maxBytes) {
  t.textForm = form;
  t.cType = SQL_C_CHAR;
  t.elementBytes = maxBytes == 0 ? 0 : maxBytes + 1;
  t.fixedSize = false;
}

// The longest text of a server date, time or money value, or of an SQLite
// number, with room to spare ("294276-12-31 23:59:59.999999+05:53:28 BC", a
// locale's currency symbol, "-1.23456789012345e-308").
constexpr std::size_t kShortTextBytes = 128;

}  // namespace

OdbcColumnType OdbcTypeMap::ForResultColumn(OdbcDriverFamily family, SQLSMALLINT sqlType, SQLULEN columnSize,
                                            bool isUnsigned, std::string_view typeName) {
  OdbcColumnType t = ForColumn(sqlType, columnSize, isUnsigned);
  switch (family) {
    case OdbcDriverFamily::PostgreSql:
      if (t.kind == OdbcValueKind::Date || t.kind == OdbcValueKind::Time || t.kind == OdbcValueKind::Timestamp) {
        ReadAsUtf8(t, OdbcTextForm::ServerDateTime, kShortTextBytes);
      } else if (EqualsIgnoreCase(typeName, "money")) {
        ReadAsUtf8(t, OdbcTextForm::ServerMoney, kShortTextBytes);
      } else if (t.cType == SQL_C_WCHAR && (t.kind == OdbcValueKind::Text || t.kind == OdbcValueKind::Decimal)) {
        // The server's UTF-8 as it is, without a conversion to UTF-16 and
        // back per cell. A bound cell keeps its room: four bytes per
        // character, more than any UTF-8 character takes.
        t.cType = SQL_C_CHAR;
      }
      break;
    case OdbcDriverFamily::Sqlite:
      if (t.kind != OdbcValueKind::Text) {
        // A longer text or blob than a number is read whole.
        ReadAsUtf8(t, OdbcTextForm::SqliteStorage, t.isLongType ? 0 : kShortTextBytes);
      } else if (typeName == "varchar" && columnSize == 255) {
        // The driver's description of a column without a declared type or
        // of an expression, taken from its first value: later rows may hold
        // anything.
        ReadAsUtf8(t, OdbcTextForm::SqliteStorage, t.elementBytes == 0 ? 0 : columnSize * 4);
      } else {
        // A text column (text affinity) turns numbers into text, but a blob
        // keeps its storage class there too.
        ReadAsUtf8(t, OdbcTextForm::SqliteCharacter, t.elementBytes == 0 ? 0 : columnSize * 4);
      }
      break;
    case OdbcDriverFamily::MariaDb:
      if (t.kind == OdbcValueKind::Date || t.kind == OdbcValueKind::Time || t.kind == OdbcValueKind::Timestamp) {
        ReadAsUtf8(t, OdbcTextForm::PlainDateTime, kShortTextBytes);
      }
      break;
    case OdbcDriverFamily::FreeTds:
    case OdbcDriverFamily::Other:
      break;
  }
  return t;
}

OdbcColumnType OdbcTypeMap::ForColumn(SQLSMALLINT sqlType, SQLULEN columnSize, bool isUnsigned) {
  switch (sqlType) {
    case SQL_SMALLINT:
      if (isUnsigned) return Fixed(adUnsignedSmallInt, 2, OdbcValueKind::UInt16, SQL_C_SLONG, sizeof(SQLINTEGER));
      return Fixed(adSmallInt, 2, OdbcValueKind::Int16, SQL_C_SSHORT, sizeof(SQLSMALLINT));
    // An INTEGER column may hold more than 32 bits (SQLite's driver keeps any
    // integer there), so its cells are read as 64-bit values.
    case SQL_INTEGER:
      if (isUnsigned) return Fixed(adUnsignedInt, 4, OdbcValueKind::UInt32, SQL_C_SBIGINT, sizeof(SQLBIGINT));
      return Fixed(adInteger, 4, OdbcValueKind::Int32, SQL_C_SBIGINT, sizeof(SQLBIGINT));
    case SQL_BIGINT:
      if (isUnsigned) return Fixed(adUnsignedBigInt, 8, OdbcValueKind::UInt64, SQL_C_UBIGINT, sizeof(SQLUBIGINT));
      return Fixed(adBigInt, 8, OdbcValueKind::Int64, SQL_C_SBIGINT, sizeof(SQLBIGINT));
    case SQL_TINYINT: return Fixed(adUnsignedTinyInt, 1, OdbcValueKind::TinyInt, SQL_C_SSHORT, sizeof(SQLSMALLINT));
    case SQL_REAL: return Fixed(adSingle, 4, OdbcValueKind::Float, SQL_C_FLOAT, sizeof(SQLREAL));
    case SQL_FLOAT:
    case SQL_DOUBLE: return Fixed(adDouble, 8, OdbcValueKind::Double, SQL_C_DOUBLE, sizeof(SQLDOUBLE));
    case SQL_BIT: return Fixed(adBoolean, 2, OdbcValueKind::Bit, SQL_C_BIT, sizeof(SQLCHAR));
    case SQL_TYPE_DATE:
    case SQL_DATE: return Fixed(adDBDate, 6, OdbcValueKind::Date, SQL_C_TYPE_DATE, sizeof(SQL_DATE_STRUCT));
    case SQL_TYPE_TIME:
    case SQL_TIME: return Fixed(adDBTime, 6, OdbcValueKind::Time, SQL_C_TYPE_TIME, sizeof(SQL_TIME_STRUCT));
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
      return Fixed(adDBTimeStamp, 16, OdbcValueKind::Timestamp, SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT));
    case SQL_NUMERIC:
    case SQL_DECIMAL: {
      // Exact text: digits, sign, point and NUL. An unsized numeric gets a
      // generous buffer; a longer value is re-read like truncated text.
      OdbcColumnType t = Variable(adNumeric, columnSize, OdbcValueKind::Decimal, false);
      t.definedSize = 19;
      const SQLULEN digits = columnSize > 0 && columnSize <= 200 ? columnSize : 64;
      t.elementBytes = (digits + 4) * sizeof(SQLWCHAR);
      return t;
    }
    case SQL_GUID: {
      OdbcColumnType t = Variable(adGUID, 40, OdbcValueKind::Guid, false);
      t.definedSize = 16;
      return t;
    }
    case SQL_CHAR: return Variable(adChar, columnSize, OdbcValueKind::Text, false);
    case SQL_VARCHAR: return Variable(adVarChar, columnSize, OdbcValueKind::Text, false);
    case SQL_LONGVARCHAR: return Variable(adLongVarChar, columnSize, OdbcValueKind::Text, true);
    case SQL_WCHAR: return Variable(adWChar, columnSize, OdbcValueKind::Text, false);
    case SQL_WVARCHAR: return Variable(adVarWChar, columnSize, OdbcValueKind::Text, false);
    case SQL_WLONGVARCHAR: return Variable(adLongVarWChar, columnSize, OdbcValueKind::Text, true);
    case SQL_BINARY: return Variable(adBinary, columnSize, OdbcValueKind::Binary, false);
    case SQL_VARBINARY: return Variable(adVarBinary, columnSize, OdbcValueKind::Binary, false);
    case SQL_LONGVARBINARY: return Variable(adLongVarBinary, columnSize, OdbcValueKind::Binary, true);
    default: {
      // Intervals and driver-specific types: their text, read whole.
      OdbcColumnType t = Variable(adVarWChar, columnSize, OdbcValueKind::Text, false);
      t.elementBytes = 0;
      return t;
    }
  }
}

int OdbcTypeMap::AdoType(SQLSMALLINT sqlType) { return ForColumn(sqlType, 0).adoType; }

bool OdbcTypeMap::HasCharacterLength(SQLSMALLINT sqlType) {
  switch (sqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return true;
    default:
      return false;
  }
}

}  // namespace ado::odbc
