/*
 * Maps back-end text to its ODBC type by exact, case-sensitive comparison.
 */
#include "app/connection/OdbcType.h"

eODBCType OdbcTypeFromText(const std::string& text) {
  if (text == "Microsoft") return ODBC_MICROSOFT;
  if (text == "DB2") return ODBC_DB2;
  if (text == "Oracle") return ODBC_ORACLE;
  return ODBC_OTHER;
}
