#pragma once
// The stand-in for ADO's Connection: one open session with a database,
// through the provider that the connection string picks (db/ado/Provider.h).
//
// No member throws. Failing calls return false or a null handle and keep the
// failure's description in ErrorText() (for ODBC the driver's diagnostic text
// with its SQLSTATE). Not thread-safe except Cancel(), which any thread may call.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "db/ado/Forward.h"

namespace ado {

namespace provider {
class Session;
}

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  static ConnectionPtr Create();
  ~Connection();

  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Seconds a statement may run; 0 means no limit. Default 30.
  void SetCommandTimeout(long seconds) { m_commandTimeout = seconds; }
  long CommandTimeout() const { return m_commandTimeout; }
  // Seconds Open waits for a server. Default 30.
  void SetConnectionTimeout(long seconds) { m_connectionTimeout = seconds; }
  long ConnectionTimeout() const { return m_connectionTimeout; }

  // Opens the connection string. user and password, when not empty, are added
  // as the provider's own user and password attributes. options is ignored (-1).
  bool Open(std::string_view connectionString, std::string_view user = {},
            std::string_view password = {}, long options = -1);
  // Closes; true when closed (also when it was not open). While a record set
  // still streams rows from the session, the session itself stays open until
  // the last such record set is closed or released; the connection counts as
  // closed at once.
  bool Close();
  bool IsOpen() const;

  // Provider name and version texts, empty when not open.
  std::string Provider() const;
  std::string Version() const;
  // The character that quotes identifiers on this connection: the ODBC
  // driver's own, '"' for SQLite files and when not open.
  char IdentifierQuote() const;

  // Tables (adSchemaTables, 20) or columns (adSchemaColumns, 4) of the whole
  // database, materialised: RecordCount is exact. Null on failure.
  RecordsetPtr OpenSchema(int schema);

  // Stops the statement running on this connection, if any. Any thread.
  void Cancel() noexcept;

  const std::string& ErrorText() const { return m_error; }

  // True once a call on this connection failed because the connection is
  // gone (the server ended it, or the link broke); Open starts afresh. Any
  // thread.
  bool IsConnectionLost() const noexcept { return m_connectionLost.load(); }
  // For Command and Recordset: a call of theirs on this connection failed so.
  void NoteConnectionLost() noexcept { m_connectionLost.store(true); }

  // For Command and Recordset: the open provider session, or null.
  provider::Session* ProviderSession() const { return m_session.get(); }
  // The same as a shared handle: a statement's record set holds it so that
  // the session stays open while rows stream, also after Close().
  std::shared_ptr<provider::Session> SharedSession() const;
  void SetError(std::string text) { m_error = std::move(text); }

 private:
  Connection() = default;

  std::shared_ptr<provider::Session> m_session;
  mutable std::mutex m_cancelMutex;  // guards m_session against Cancel from other threads
  long m_commandTimeout = 30;
  long m_connectionTimeout = 30;
  std::string m_error;
  std::atomic<bool> m_connectionLost{false};
};

}  // namespace ado
