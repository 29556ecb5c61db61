#pragma once
// A provider for tests that stands in for a SQL Server: it answers the
// statements a test scripts (sp_databases, sp_columns, the sysobjects query,
// anything else by exact text) and records every connection string and every
// statement text it receives, exactly as received.
//
// Constructing one registers it with ado::provider::RegisterProvider for its
// connection-string prefixes (by default the two SQL Server forms that
// CAdoDatabase::ConnectSqlServer builds); destroying it unregisters them.
// Sessions opened through it share its script and its records. A statement
// without a scripted answer fails with a description that names it. The
// script and the records are guarded by a mutex; any thread.

#include <memory>
#include <string>
#include <vector>

#include "db/ado/Field.h"
#include "db/ado/Provider.h"
#include "db/ado/Variant.h"

namespace vantrel::test {

class ScriptedProvider {
 public:
  // The prefixes of the connection strings that CAdoDatabase::ConnectSqlServer builds.
  static std::vector<std::string> SqlServerPrefixes();

  explicit ScriptedProvider(std::vector<std::string> prefixes = SqlServerPrefixes());
  ~ScriptedProvider();

  ScriptedProvider(const ScriptedProvider&) = delete;
  ScriptedProvider& operator=(const ScriptedProvider&) = delete;

  // ---- script ----------------------------------------------------------
  // The statement with exactly this text returns these rows (values row-major,
  // fields.size() per row). A row set without rows is still a result.
  void AnswerRows(const std::string& sql, std::vector<ado::FieldInfo> fields,
                  std::vector<std::vector<ado::Variant>> rows);
  // The statement with exactly this text succeeds without a result.
  void AnswerNoResult(const std::string& sql);
  // The statement with exactly this text fails with this description.
  void AnswerError(const std::string& sql, const std::string& description);
  // The statement with exactly this text runs until its session is
  // cancelled, then fails with this description.
  void AnswerWhenCancelled(const std::string& sql, const std::string& description);

  // "sp_databases": one row per name, fields DATABASE_NAME, DATABASE_SIZE, REMARKS.
  void ScriptDatabases(const std::vector<std::string>& names);
  // The sp_columns call that CAdoDatabase::GetColumns sends for this table:
  // one row per column name (TABLE_NAME, COLUMN_NAME, TYPE_NAME, ...).
  void ScriptColumns(const std::string& table, const std::vector<std::string>& columns);
  // "select name from sysobjects where xtype='P'": one row per name, field name.
  void ScriptProcedures(const std::vector<std::string>& names);

  // Rows of the tables and columns schema rowsets (ADO's column names).
  void SetTables(ado::provider::Rowset rowset);
  void SetColumns(ado::provider::Rowset rowset);
  // Tables rowset of (TABLE_NAME, TABLE_TYPE) pairs; a null type gives Null.
  static ado::provider::Rowset MakeTables(const std::vector<std::pair<std::string, const char*>>& tables);

  // The next opens fail with this description (empty: they succeed again).
  void FailOpen(const std::string& description);
  // Closing a session fails with this description (empty: succeeds again).
  void FailClose(const std::string& description);

  void SetProviderName(const std::string& name);
  void SetVersion(const std::string& version);

  // ---- records ---------------------------------------------------------
  std::vector<std::string> ConnectionStrings() const;
  std::vector<std::string> Statements() const;
  // True once two statements were under way through this provider at once.
  bool SawOverlap() const;
  // Command time-out of the last statement, -1 before any.
  long LastTimeout() const;
  void ClearRecords();

  // The sp_columns call text for a table, quotes doubled as the session writes it.
  static std::string ColumnsCall(const std::string& table);

  struct State;

 private:
  std::shared_ptr<State> m_state;
  std::vector<int> m_tokens;
};

}  // namespace vantrel::test
