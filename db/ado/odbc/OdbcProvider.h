#pragma once
// The unixODBC provider: wide ODBC calls, block fetching, driver diagnostics.

#include <memory>
#include <string>

#include "db/ado/Provider.h"

namespace ado::provider {

// Connects with SQLDriverConnectW (no prompt) on a plain ODBC connection
// string ("DSN=...;UID=...", "Driver={...};..."). Throws Error carrying the
// driver's diagnostic text with its SQLSTATE.
std::unique_ptr<Session> OpenOdbcSession(const std::string& odbcConnectionString,
                                         long connectionTimeoutSeconds);

}  // namespace ado::provider
