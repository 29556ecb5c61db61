#pragma once
// Checks ODBC return codes and turns failures into ado::Error with every
// diagnostic record the driver (or the driver manager) left on the handle.

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <string_view>
#include <vector>

#include "db/ado/Provider.h"

namespace ado::odbc {

// One diagnostic record of a handle.
struct OdbcDiagnosticRecord {
  std::string sqlState;  // five characters, e.g. "42601"
  long nativeError = 0;
  std::string message;   // UTF-8
};

class OdbcDiagnostics {
 public:
  // True for SQL_SUCCESS and SQL_SUCCESS_WITH_INFO (info is not a failure).
  static bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

  // Throws ado::Error for a failed rc, with the records of handle; returns rc
  // otherwise (SQL_NO_DATA passes through for the caller to test). what names
  // the call, for a failure that left no record. Thread of the handle's user.
  // wide = false reads the records with the ANSI call, for drivers without
  // wide functions (their text is UTF-8; the driver manager would narrow it).
  // The error says whether the connection is gone (see Describe).
  static SQLRETURN Check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, std::string_view what,
                         bool wide = true);

  // Every record of handle (at most a fixed number, so a driver that keeps
  // answering cannot loop us forever). Never throws on driver errors.
  static std::vector<OdbcDiagnosticRecord> Collect(SQLSMALLINT handleType, SQLHANDLE handle, bool wide = true);

  // "[SQLSTATE] message" lines, one per record.
  static std::string Format(const std::vector<OdbcDiagnosticRecord>& records);

  // The error text for a failed rc: the records, or a line naming what and rc.
  // The failure means a lost connection when a record says so (see
  // MeansConnectionLost), or, for a statement, when its connection's driver reports the
  // connection dead (a server that ended the session may say so only there).
  static FailureText Describe(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, std::string_view what,
                              bool wide = true);

  // True when a record is of SQLSTATE class 08 (connection exception), or
  // is a server's notice that it ended the session (57P01, 57P02).
  static bool MeansConnectionLost(const std::vector<OdbcDiagnosticRecord>& records);
  // True when the driver says the connection is dead (SQL_ATTR_CONNECTION_DEAD).
  static bool IsConnectionDead(SQLHDBC dbc);

  // Statement handles and the connection each belongs to, so that a failed
  // statement can ask its connection whether it is still alive. Any thread.
  static void RememberStatement(SQLHSTMT stmt, SQLHDBC dbc);
  static void ForgetStatement(SQLHSTMT stmt) noexcept;
};

}  // namespace ado::odbc
