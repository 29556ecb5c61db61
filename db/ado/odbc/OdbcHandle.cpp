/*
 * Owns one ODBC handle as a move-only object: the constructor allocates it under a parent and
 * throws with the parent's diagnostics on failure, and Reset or the destructor frees it. A
 * statement handle is also recorded with its connection in OdbcDiagnostics, and dropped from that
 * record before it is freed.
 */
#include "db/ado/odbc/OdbcHandle.h"

#include <utility>

#include "db/ado/Provider.h"
#include "db/ado/odbc/OdbcDiagnostics.h"

namespace ado::odbc {

OdbcHandle::OdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : m_type(type) {
  const SQLRETURN rc = SQLAllocHandle(type, parent, &m_handle);
  if (!OdbcDiagnostics::Succeeded(rc)) {
    m_handle = SQL_NULL_HANDLE;
    // Diagnostics come from the parent: the connection for a statement, otherwise the environment.
    // An environment's null parent gives no records, so the error names SQLAllocHandle and the
    // return code.
    const SQLSMALLINT parentType = type == SQL_HANDLE_STMT ? SQL_HANDLE_DBC : SQL_HANDLE_ENV;
    throw Error(OdbcDiagnostics::Describe(rc, parentType, parent, "SQLAllocHandle"));
  }
  if (type == SQL_HANDLE_STMT) {
    // If recording the parent throws, the new handle is freed so it does not outlive the failed
    // constructor.
    try {
      OdbcDiagnostics::RememberStatement(m_handle, parent);
    } catch (...) {
      SQLFreeHandle(type, m_handle);
      m_handle = SQL_NULL_HANDLE;
      throw;
    }
  }
}

OdbcHandle::~OdbcHandle() { Reset(); }

OdbcHandle::OdbcHandle(OdbcHandle&& other) noexcept
    : m_type(other.m_type), m_handle(std::exchange(other.m_handle, SQLHANDLE{})) {}

OdbcHandle& OdbcHandle::operator=(OdbcHandle&& other) noexcept {
  if (this != &other) {
    // Frees the handle held so far before taking the other's, so that handle is not lost.
    Reset();
    m_type = other.m_type;
    m_handle = std::exchange(other.m_handle, SQLHANDLE{});
  }
  return *this;
}

void OdbcHandle::Reset() noexcept {
  if (m_handle != SQL_NULL_HANDLE) {
    // Forgotten before the free: once freed, the same value may be allocated and remembered for
    // another statement, and a later erase would drop that entry.
    if (m_type == SQL_HANDLE_STMT) OdbcDiagnostics::ForgetStatement(m_handle);
    SQLFreeHandle(m_type, m_handle);
    m_handle = SQL_NULL_HANDLE;
  }
}

}  // namespace ado::odbc
