#pragma once
// How a result column of an ODBC SQL type is reported (ADO DataTypeEnum, size,
// attributes) and read (C type, buffer size, Variant kind).

#include <sql.h>
#include <sqlext.h>

#include <cstddef>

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
};

class OdbcTypeMap {
 public:
  // Widest text or binary cell, in characters or bytes, that is bound for
  // block fetching; wider columns are read with SQLGetData.
  static constexpr SQLULEN kMaxBoundSize = 2000;

  // The mapping for a column described as sqlType with columnSize (0 = unknown);
  // isUnsigned is the driver's SQL_DESC_UNSIGNED for the column.
  static OdbcColumnType ForColumn(SQLSMALLINT sqlType, SQLULEN columnSize, bool isUnsigned = false);
  // Just the DataTypeEnum code of an ODBC SQL type (for the columns schema).
  static int AdoType(SQLSMALLINT sqlType);
  // True for the character and binary types, whose length the columns schema reports.
  static bool HasCharacterLength(SQLSMALLINT sqlType);
};

}  // namespace ado::odbc
