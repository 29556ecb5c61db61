#pragma once
// One ODBC connection: the environment and connection handles, the statements
// open on it, and Cancel. Shared by the session and its cursors, so a cursor
// that outlives the session's Close still frees its statement safely.

#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "db/ado/odbc/OdbcDriverProfile.h"
#include "db/ado/odbc/OdbcHandle.h"

namespace ado::odbc {

class OdbcStatement;

class OdbcConnection : public std::enable_shared_from_this<OdbcConnection> {
 public:
  // Connects with SQLDriverConnectW, no prompt. The login and connection
  // time-outs are timeoutSeconds (0 = no limit). Throws ado::Error.
  static std::shared_ptr<OdbcConnection> Connect(const std::string& connectionString, long timeoutSeconds);
  ~OdbcConnection();

  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  // A new statement on this connection. Throws ado::Error, also when closed.
  std::unique_ptr<OdbcStatement> NewStatement();

  // A text or number from SQLGetInfo; empty / 0 when the driver does not say.
  std::string InfoText(SQLUSMALLINT infoType);
  SQLUINTEGER InfoMask(SQLUSMALLINT infoType);

  // True when SQLGetData may read a bound column of any row of a block after
  // SQLSetPos(SQL_POSITION): then truncated cells of a block can be re-read.
  bool CanGetDataInBlocks() const { return m_getDataInBlocks; }
  // False for a driver without wide functions: the driver manager would
  // narrow wide text to one byte per unit, so statements, column names and
  // diagnostics then go through the ANSI calls as UTF-8 (the byte form such
  // drivers use). Values are still read as SQL_C_WCHAR, which they convert.
  bool IsWide() const { return m_wide; }
  // True for a driver that runs only one statement per call (SQLite's), or
  // that must be given one (MariaDB's, see MySqlStatementScan.h): the
  // session then hands it a text's statements one by one.
  bool OneStatementPerCall() const { return m_oneStatementPerCall; }
  // The driver family, by the library the driver manager loaded: what the
  // session and its cursors adapt to (how statements and values are read).
  OdbcDriverFamily Family() const { return m_family; }
  // The driver's identifier quote (SQL_IDENTIFIER_QUOTE_CHAR), read once at
  // the connect; '"' when the driver names none or more than one character.
  char IdentifierQuote() const { return m_identifierQuote; }

  // True when the layer, not the user, turned psqlODBC's server-side cursors
  // on, and the driver lets the mode be read and switched on the connection.
  bool CanSwitchServerCursors() const { return m_canSwitchServerCursors; }
  // Switches the server-side cursors on or off for the statements executed
  // from now on; the driver is asked only when that changes the mode. A
  // refusal leaves the mode as it is and ends switching. Never throws.
  void UseServerCursors(bool on) noexcept;

  // The statement whose work Cancel stops: the one executed last.
  void SetCurrent(OdbcStatement* statement);
  // Stops the current statement: it fails at its next fetch, and a running
  // call is interrupted with SQLCancel. Any thread; never throws.
  void Cancel() noexcept;

  // Frees every statement and disconnects. Throws ado::Error when the driver
  // refuses (a lost link counts as closed).
  void Disconnect();
  bool IsConnected() const;

 private:
  friend class OdbcStatement;
  OdbcConnection() = default;
  void Release(OdbcStatement* statement) noexcept;

  // Declared in the order they are made, so the members go in reverse:
  // statements (freed explicitly), connection, environment.
  OdbcHandle m_env;
  OdbcHandle m_dbc;
  bool m_getDataInBlocks = false;
  bool m_wide = true;
  bool m_oneStatementPerCall = false;
  OdbcDriverFamily m_family = OdbcDriverFamily::Other;
  char m_identifierQuote = '"';
  bool m_canSwitchServerCursors = false;
  bool m_serverCursors = false;

  mutable std::mutex m_mutex;  // guards the statement list and their handles against Cancel
  bool m_connected = false;
  std::vector<OdbcStatement*> m_statements;
  OdbcStatement* m_current = nullptr;
};

}  // namespace ado::odbc
