#include "db/ado/odbc/OdbcStatement.h"

#include <utility>

#include "db/ado/Provider.h"
#include "db/ado/odbc/OdbcConnection.h"

namespace ado::odbc {

OdbcStatement::OdbcStatement(std::shared_ptr<OdbcConnection> connection, OdbcHandle handle)
    : m_connection(std::move(connection)), m_handle(std::move(handle)) {}

OdbcStatement::~OdbcStatement() { m_connection->Release(this); }

SQLHSTMT OdbcStatement::Handle() const {
  // Only this statement's own thread frees or uses the handle besides Cancel,
  // and Disconnect runs on that same thread, so reading it unlocked is safe.
  if (!m_handle) throw Error("[08003] 接続は閉じられています。");
  return m_handle.Get();
}

OdbcStatement::BusyGuard::BusyGuard(OdbcStatement& statement) : m_statement(statement) {
  // busy is raised before the flag is read and Cancel sets the flag before it
  // reads busy, so a cancel is either seen here or interrupts the call.
  m_statement.m_busy.store(true);
  if (m_statement.m_cancelRequested.load()) {
    m_statement.m_busy.store(false);
    throw Error("[HY008] 操作は取り消されました。");
  }
}

OdbcStatement::BusyGuard::~BusyGuard() { m_statement.m_busy.store(false); }

}  // namespace ado::odbc
