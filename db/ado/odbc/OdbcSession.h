#pragma once
// provider::Session over one ODBC connection. One thread at a time, except
// Cancel, which any thread may call.

#include <memory>
#include <string>
#include <vector>

#include "db/ado/Provider.h"
#include "db/ado/odbc/OdbcConnection.h"

namespace ado::odbc {

class OdbcStatement;

class OdbcSession : public provider::Session {
 public:
  // Connects; throws ado::Error with the driver's diagnostics.
  OdbcSession(const std::string& connectionString, long connectionTimeoutSeconds);
  ~OdbcSession() override;

  // The driver's file name (SQL_DRIVER_NAME) and version (SQL_DRIVER_VER).
  std::string ProviderName() const override { return m_providerName; }
  std::string Version() const override { return m_version; }
  char IdentifierQuote() const override { return m_connection->IdentifierQuote(); }
  // Runs every statement of the text in order; the rows of the first one
  // that has a result set are the answer (read into memory first when a
  // driver that takes one statement per call still has statements to run).
  // On PostgreSQL, only a text that is one read-only query streams from a
  // server-side cursor; any other runs with the cursor mode off.
  std::unique_ptr<provider::Cursor> Execute(const std::string& sql, long timeoutSeconds) override;
  provider::Rowset Tables() override;
  provider::Rowset Columns() override;
  provider::Rowset Procedures() override;
  void Cancel() noexcept override;
  void Close() override;

 private:
  std::unique_ptr<OdbcStatement> NewStatement();
  // The first fields.size() columns of a catalog call's result, read whole;
  // the driver may add columns after them.
  provider::Rowset LeadingColumns(std::unique_ptr<OdbcStatement> statement, const char* call,
                                  std::vector<FieldInfo> fields);
  // Every row of SQLColumns for all tables of the connection's own schema, or
  // of every schema; width receives the number of values per row.
  std::vector<Variant> ColumnRows(bool everySchema, size_t& width);
  // One call of the driver with the whole text.
  std::unique_ptr<provider::Cursor> ExecuteText(const std::string& sql, long timeoutSeconds);

  std::shared_ptr<OdbcConnection> m_connection;
  std::string m_providerName;
  std::string m_version;
};

}  // namespace ado::odbc
