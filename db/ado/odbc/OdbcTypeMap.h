#pragma once
// How a result column of an ODBC SQL type is reported (ADO DataTypeEnum, size,
// attributes) and read (C type, buffer size, Variant kind).

#include <sql.h>
#include <sqlext.h>

#include <cstddef>
#include <string_view>

#include "db/ado/odbc/OdbcDriverProfile.h"

namespace ado::odbc {

// How a column's cells become Variants.
enum class OdbcValueKind {
  Int16,
  UInt16,   // read as a 32-bit value
  Int32,    // read as a 64-bit value: some drivers keep wider numbers in INTEGER columns
  UInt32,   // read as a 64-bit value
  Int64,
  UInt64,
  TinyInt,
  Float,
  Double,
  Bit,
  Date,
  Time,
  Timestamp,
  Text,
  Decimal,
  Guid,
  Binary,
};

// How a cell read as text becomes a Variant.
enum class OdbcTextForm {
  Plain,             // by kind: String, Decimal or Guid
  ServerDateTime,    // PostgreSQL's date / time / timestamp text
  PlainDateTime,     // a server's ISO date / time text as it is (MariaDB's zero dates, long times)
  ServerMoney,       // PostgreSQL's money text
  SqliteStorage,     // SQLite's text of whatever the cell holds
  SqliteCharacter,   // the same in a character column: text, or a blob
};

struct OdbcColumnType {
  int adoType = 0;              // DataTypeEnum
  long definedSize = 0;
  bool isLongType = false;      // adLongVar* types (adFldLong)
  OdbcValueKind kind = OdbcValueKind::Text;
  SQLSMALLINT cType = SQL_C_WCHAR;
  // Bytes per cell of a bound buffer; 0 when the column must be read with
  // SQLGetData (long, unsized or too wide to bind).
  std::size_t elementBytes = 0;
  bool fixedSize = false;       // a cell can never be truncated in its buffer
  // Not Plain: the cell is read as text whatever its kind, and kind is what
  // the column would otherwise be read as.
  OdbcTextForm textForm = OdbcTextForm::Plain;
};

class OdbcTypeMap {
 public:
  // Widest text or binary cell, in characters or bytes, that is bound for
  // block fetching; wider columns are read with SQLGetData.
  static constexpr SQLULEN kMaxBoundSize = 2000;

  // The mapping for a column described as sqlType with columnSize (0 = unknown);
  // isUnsigned is the driver's SQL_DESC_UNSIGNED for the column.
  static OdbcColumnType ForColumn(SQLSMALLINT sqlType, SQLULEN columnSize, bool isUnsigned = false);
  // ForColumn for a result column of a driver of family, whose server type
  // name is typeName (SQL_DESC_TYPE_NAME). Values the C types would change
  // are read as text: PostgreSQL's dates, times and money; MariaDB's dates
  // and times (its driver gives a zero date as NULL); SQLite's columns as
  // the UTF-8 text of whatever storage class each cell has.
  static OdbcColumnType ForResultColumn(OdbcDriverFamily family, SQLSMALLINT sqlType, SQLULEN columnSize,
                                        bool isUnsigned, std::string_view typeName);
  // Just the DataTypeEnum code of an ODBC SQL type (for the columns schema).
  static int AdoType(SQLSMALLINT sqlType);
  // True for the character and binary types, whose length the columns schema reports.
  static bool HasCharacterLength(SQLSMALLINT sqlType);
};

}  // namespace ado::odbc
