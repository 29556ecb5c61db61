#pragma once
// The ODBC back-end text of the login dialog as the session's back-end type.

#include <string>

#include "db/AdoDatabase.h"

// "Microsoft" 0, "DB2" 2, "Oracle" 3 (exact, case-sensitive), anything else -1.
eODBCType OdbcTypeFromText(const std::string& text);
