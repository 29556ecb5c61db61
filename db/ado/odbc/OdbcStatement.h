#pragma once
// One ODBC statement handle of an OdbcConnection, with the flags that let
// another thread cancel it. Used by one thread at a time (Cancel aside).

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <memory>

#include "db/ado/odbc/OdbcHandle.h"

namespace ado::odbc {

class OdbcConnection;

class OdbcStatement {
 public:
  OdbcStatement(std::shared_ptr<OdbcConnection> connection, OdbcHandle handle);
  ~OdbcStatement();

  OdbcStatement(const OdbcStatement&) = delete;
  OdbcStatement& operator=(const OdbcStatement&) = delete;

  // The handle. Throws ado::Error when the connection was closed meanwhile.
  SQLHSTMT Handle() const;
  OdbcConnection& Connection() const { return *m_connection; }

  // Marks a driver call in progress for the lifetime of the guard; throws
  // ado::Error at the start when a cancel was asked for.
  class BusyGuard {
   public:
    explicit BusyGuard(OdbcStatement& statement);
    ~BusyGuard();
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

   private:
    OdbcStatement& m_statement;
  };

  bool CancelRequested() const { return m_cancelRequested.load(); }

 private:
  friend class OdbcConnection;

  std::shared_ptr<OdbcConnection> m_connection;
  OdbcHandle m_handle;  // freed under the connection's mutex
  std::atomic<bool> m_busy{false};
  std::atomic<bool> m_cancelRequested{false};
};

}  // namespace ado::odbc
