/*
 * Creates an ODBC session for the connection string and time-out, and returns it owned only by the
 * caller.
 */
#include "db/ado/odbc/OdbcProvider.h"

#include "db/ado/odbc/OdbcSession.h"

namespace ado::provider {

std::unique_ptr<Session> OpenOdbcSession(const std::string& odbcConnectionString, long connectionTimeoutSeconds) {
  return std::make_unique<odbc::OdbcSession>(odbcConnectionString, connectionTimeoutSeconds);
}

}  // namespace ado::provider
