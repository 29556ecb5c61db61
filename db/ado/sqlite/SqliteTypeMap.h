#pragma once
// How SQLite columns appear as ADO fields: the type code, size and flags for
// a declared column type, or for a value's storage class where the column has
// no declared type that says anything. Any thread.

#include <string_view>

namespace ado::provider {

struct SqliteColumnType {
  int type = 0;           // DataTypeEnum; adEmpty (0) when the declared type tells nothing
  long definedSize = 0;   // bytes, or characters for text
  long attributes = 0;    // adFldLong for long text and binary
  long maxLength = -1;    // CHARACTER_MAXIMUM_LENGTH of a sized text column; -1 none
};

// Maps a declared type by the names an ODBC driver for SQLite understands:
// INT family -> adInteger (adBigInt, adSmallInt, adUnsignedTinyInt by name),
// CHAR/TEXT/CLOB -> adVarWChar with the declared length (adLongVarWChar when
// unsized), BLOB -> adLongVarBinary, REAL/FLOAT/DOUBLE -> adDouble,
// NUMERIC/DECIMAL -> adNumeric, DATE/DATETIME/TIMESTAMP -> adDBTimeStamp,
// TIME -> adDBTime, BOOL -> adBoolean. Anything else (also "") -> adEmpty.
SqliteColumnType MapSqliteDeclaredType(std::string_view declared);

// Maps a storage class (SQLITE_INTEGER ...); SQLITE_NULL counts as text.
SqliteColumnType MapSqliteStorageClass(int storageClass);

}  // namespace ado::provider
