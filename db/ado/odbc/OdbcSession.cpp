#include "db/ado/odbc/OdbcSession.h"

#include <iterator>
#include <set>

#include "db/ado/DataTypes.h"
#include "db/ado/MemoryCursor.h"
#include "db/ado/SchemaFields.h"
#include "db/ado/odbc/MySqlStatementScan.h"
#include "db/ado/odbc/OdbcCursor.h"
#include "db/ado/odbc/OdbcDiagnostics.h"
#include "db/ado/odbc/OdbcStatement.h"
#include "db/ado/odbc/OdbcTypeMap.h"
#include "db/ado/odbc/PgStatementScan.h"
#include "db/ado/odbc/Utf16Codec.h"
#include "db/ado/sqlite/SqliteScript.h"

namespace ado::odbc {

namespace {

// Batches of many statements are stepped through; a driver that never ends
// its result list must not keep us looping.
constexpr int kMaxResults = 100000;

// Every row of a catalog result, all values read.
std::vector<Variant> ReadAll(OdbcCursor& cursor) {
  std::vector<Variant> values;
  while (cursor.FetchBlock(values, 1024) > 0) {
  }
  return values;
}

}  // namespace

OdbcSession::OdbcSession(const std::string& connectionString, long connectionTimeoutSeconds)
    : m_connection(OdbcConnection::Connect(connectionString, connectionTimeoutSeconds)) {
  m_providerName = m_connection->InfoText(SQL_DRIVER_NAME);
  m_version = m_connection->InfoText(SQL_DRIVER_VER);
}

OdbcSession::~OdbcSession() {
  try {
    m_connection->Disconnect();
  } catch (const Error&) {
    // Closing for good: the connection handle is released by its owner anyway.
  }
}

std::unique_ptr<OdbcStatement> OdbcSession::NewStatement() {
  auto statement = m_connection->NewStatement();
  m_connection->SetCurrent(statement.get());
  return statement;
}

std::unique_ptr<provider::Cursor> OdbcSession::Execute(const std::string& sql, long timeoutSeconds) {
  // The server refuses a server-side cursor for anything but one query that
  // only reads; every other text is read whole, as without the mode.
  if (m_connection->Family() == OdbcDriverFamily::PostgreSql && m_connection->CanSwitchServerCursors()) {
    m_connection->UseServerCursors(PgQueryMayStream(sql));
  }
  if (!m_connection->OneStatementPerCall()) return ExecuteText(sql, timeoutSeconds);
  const std::vector<std::string_view> statements = m_connection->Family() == OdbcDriverFamily::MariaDb
                                                       ? SplitMySqlStatements(sql)
                                                       : provider::SplitSqliteStatements(sql);
  // A single statement goes as it was written, from its leading blanks and
  // comments to its ';' (the driver refuses even a comment after that).
  if (statements.empty()) return ExecuteText(sql, timeoutSeconds);
  std::unique_ptr<provider::Cursor> result;
  for (size_t i = 0; i < statements.size(); ++i) {
    std::unique_ptr<provider::Cursor> cursor = ExecuteText(std::string(statements[i]), timeoutSeconds);
    if (!cursor || result) continue;
    if (i + 1 == statements.size()) return cursor;
    result = provider::MemoryCursor::ReadWhole(*cursor);
  }
  return result;
}

std::unique_ptr<provider::Cursor> OdbcSession::ExecuteText(const std::string& sql, long timeoutSeconds) {
  auto statement = NewStatement();
  SQLHSTMT stmt = statement->Handle();
  // Not every driver has statement time-outs; without one the statement
  // simply runs unlimited, so a refusal here is not a failure.
  SQLSetStmtAttrW(stmt, SQL_ATTR_QUERY_TIMEOUT,
                  reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeoutSeconds < 0 ? 0 : timeoutSeconds)), 0);
  SQLRETURN rc;
  if (m_connection->IsWide()) {
    std::vector<SQLWCHAR> text = Utf16Codec::ToUtf16(sql);
    OdbcStatement::BusyGuard busy(*statement);
    rc = SQLExecDirectW(stmt, text.data(), static_cast<SQLINTEGER>(text.size() - 1));
  } else {
    std::string text = sql;
    OdbcStatement::BusyGuard busy(*statement);
    rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
  }
  // SQL_NO_DATA: a searched UPDATE or DELETE that touched no row.
  if (rc == SQL_NO_DATA) return nullptr;
  OdbcDiagnostics::Check(rc, SQL_HANDLE_STMT, stmt, "SQLExecDirectW", m_connection->IsWide());
  for (int result = 0; result < kMaxResults; ++result) {
    SQLSMALLINT columns = 0;
    OdbcDiagnostics::Check(SQLNumResultCols(stmt, &columns), SQL_HANDLE_STMT, stmt, "SQLNumResultCols", m_connection->IsWide());
    if (columns > 0) return std::make_unique<OdbcCursor>(std::move(statement));
    // A statement without rows: the first result of the batch that has a
    // result set, if any, is the answer; the cursor steps over the rest.
    {
      OdbcStatement::BusyGuard busy(*statement);
      rc = SQLMoreResults(stmt);
    }
    if (rc == SQL_NO_DATA) return nullptr;
    OdbcDiagnostics::Check(rc, SQL_HANDLE_STMT, stmt, "SQLMoreResults", m_connection->IsWide());
  }
  return nullptr;
}

provider::Rowset OdbcSession::Tables() {
  auto statement = NewStatement();
  SQLHSTMT stmt = statement->Handle();
  {
    OdbcStatement::BusyGuard busy(*statement);
    OdbcDiagnostics::Check(SQLTablesW(stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), SQL_HANDLE_STMT, stmt,
                           "SQLTablesW", m_connection->IsWide());
  }
  return LeadingColumns(std::move(statement), "SQLTablesW", provider::TablesSchemaFields());
}

provider::Rowset OdbcSession::Procedures() {
  auto statement = NewStatement();
  SQLHSTMT stmt = statement->Handle();
  {
    OdbcStatement::BusyGuard busy(*statement);
    OdbcDiagnostics::Check(SQLProceduresW(stmt, nullptr, 0, nullptr, 0, nullptr, 0), SQL_HANDLE_STMT, stmt,
                           "SQLProceduresW", m_connection->IsWide());
  }
  return LeadingColumns(std::move(statement), "SQLProceduresW", provider::ProceduresSchemaFields());
}

provider::Rowset OdbcSession::LeadingColumns(std::unique_ptr<OdbcStatement> statement, const char* call,
                                             std::vector<FieldInfo> fields) {
  OdbcCursor cursor(std::move(statement));
  const size_t width = cursor.Fields().size();
  const size_t count = fields.size();
  if (width < count) {
    throw Error(std::string(call) + " の結果の列が " + std::to_string(width) + " 個しかありません（" +
                std::to_string(count) + " 個以上のはずです）。");
  }
  std::vector<Variant> all = ReadAll(cursor);

  provider::Rowset rowset;
  rowset.fields = std::move(fields);
  const size_t rows = all.size() / width;
  rowset.values.reserve(rows * count);
  for (size_t r = 0; r < rows; ++r) {
    for (size_t c = 0; c < count; ++c) rowset.values.push_back(std::move(all[r * width + c]));
  }
  return rowset;
}

std::vector<Variant> OdbcSession::ColumnRows(bool everySchema, size_t& width) {
  auto statement = NewStatement();
  SQLHSTMT stmt = statement->Handle();
  // "%" for the table: some drivers read a null table name as "no table".
  SQLWCHAR all[] = {'%', 0};
  SQLWCHAR allSchemas[] = {'%', 0};
  {
    OdbcStatement::BusyGuard busy(*statement);
    OdbcDiagnostics::Check(SQLColumnsW(stmt, nullptr, 0, everySchema ? allSchemas : nullptr,
                                       everySchema ? SQL_NTS : 0, all, SQL_NTS, nullptr, 0),
                           SQL_HANDLE_STMT, stmt, "SQLColumnsW", m_connection->IsWide());
  }
  OdbcCursor cursor(std::move(statement));
  width = cursor.Fields().size();
  if (width < 11) throw Error("SQLColumnsW の結果の列が " + std::to_string(width) + " 個しかありません（11 個以上のはずです）。");
  return ReadAll(cursor);
}

provider::Rowset OdbcSession::Columns() {
  // A null schema is the connection's own (psqlODBC: the search path), whose
  // tables an unqualified name means; they come first. The tables list holds
  // every schema's tables, so the other schemas' columns follow.
  size_t width = 0;
  std::vector<Variant> values = ColumnRows(false, width);
  std::set<std::string> ownSchemas;
  for (size_t r = 0; r < values.size() / width; ++r) ownSchemas.insert(values[r * width + 1].ToString());
  size_t otherWidth = 0;
  std::vector<Variant> others = ColumnRows(true, otherWidth);
  if (otherWidth == width) {
    for (size_t r = 0; r < others.size() / width; ++r) {
      auto row = others.begin() + static_cast<std::ptrdiff_t>(r * width);
      if (ownSchemas.contains(row[1].ToString())) continue;
      values.insert(values.end(), std::make_move_iterator(row), std::make_move_iterator(row + static_cast<std::ptrdiff_t>(width)));
    }
  }

  provider::Rowset rowset;
  rowset.fields = provider::ColumnsSchemaFields();
  // SQLColumns: 1 catalog, 2 schema, 3 table, 4 column, 5 SQL type, 7 size,
  // 11 NULLABLE, 17 ORDINAL_POSITION (ODBC 3).
  const size_t rows = values.size() / width;
  rowset.values.reserve(rows * rowset.fields.size());
  for (size_t r = 0; r < rows; ++r) {
    const Variant* row = &values[r * width];
    const auto sqlType = static_cast<SQLSMALLINT>(row[4].AsInt64());
    rowset.values.push_back(row[0]);
    rowset.values.push_back(row[1]);
    rowset.values.push_back(row[2]);
    rowset.values.push_back(row[3]);
    rowset.values.push_back(width >= 17 && !row[16].IsNull() ? Variant::FromI8(row[16].AsInt64())
                                                             : Variant::MakeNull());
    rowset.values.push_back(Variant::FromBool(row[10].AsInt64() != SQL_NO_NULLS));
    rowset.values.push_back(Variant::FromI2(static_cast<std::int16_t>(OdbcTypeMap::AdoType(sqlType))));
    rowset.values.push_back(OdbcTypeMap::HasCharacterLength(sqlType) && !row[6].IsNull()
                                ? Variant::FromI8(row[6].AsInt64())
                                : Variant::MakeNull());
  }
  return rowset;
}

void OdbcSession::Cancel() noexcept { m_connection->Cancel(); }

void OdbcSession::Close() { m_connection->Disconnect(); }

}  // namespace ado::odbc
