#pragma once
// Owns one ODBC handle (environment, connection or statement) and frees it.

#include <sql.h>
#include <sqlext.h>

namespace ado::odbc {

class OdbcHandle {
 public:
  OdbcHandle() = default;
  // Allocates a handle of type under parent (SQL_NULL_HANDLE for an
  // environment). Throws ado::Error with the parent's diagnostics on failure.
  OdbcHandle(SQLSMALLINT type, SQLHANDLE parent);
  ~OdbcHandle();

  OdbcHandle(const OdbcHandle&) = delete;
  OdbcHandle& operator=(const OdbcHandle&) = delete;
  OdbcHandle(OdbcHandle&& other) noexcept;
  OdbcHandle& operator=(OdbcHandle&& other) noexcept;

  SQLHANDLE Get() const { return m_handle; }
  SQLSMALLINT Type() const { return m_type; }
  explicit operator bool() const { return m_handle != SQL_NULL_HANDLE; }
  // Frees the handle now; later calls do nothing. Never throws.
  void Reset() noexcept;

 private:
  SQLSMALLINT m_type = 0;
  SQLHANDLE m_handle = SQL_NULL_HANDLE;
};

}  // namespace ado::odbc
