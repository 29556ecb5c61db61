#include "db/AdoDatabase.h"

#include <atomic>
#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/log/AppLogWriter.h"
#include "db/ReservedWords.h"
#include "db/SqlNames.h"
#include "db/ado/Command.h"
#include "db/ado/Connection.h"
#include "db/ado/ConnectionString.h"
#include "db/ado/DataTypes.h"
#include "db/ado/Recordset.h"

namespace {

constexpr long kCommandTimeoutSeconds = 30;

std::atomic<CAdoDatabase::ErrorDisplayFn> g_errorDisplay{nullptr};

// Callers may pass null where a text is expected; it reads as an empty text.
const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

__attribute__((format(printf, 1, 2))) std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  if (length > 0) {
    text.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(length));
  }
  va_end(args);
  return text;
}

// kormdb's application log. Its switches start off when the library is
// loaded; the first successful connect turns them on for the rest of the run.
void SwitchAppLogOn() {
  vantrel::applog::Switches& switches = vantrel::applog::LibrarySwitches();
  switches.writer = 1;
  switches.appLog = 1;
}

void WriteAppLog(const char* text) { vantrel::applog::WriteAppLog(text); }

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Bytes of multibyte characters are >= 0x80 and never change.
std::string AsciiUpperCopy(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

bool StartsWithNoCase(std::string_view text, std::string_view keyword) {
  if (text.size() < keyword.size()) return false;
  for (size_t i = 0; i < keyword.size(); ++i) {
    if (AsciiUpper(text[i]) != AsciiUpper(keyword[i])) return false;
  }
  return true;
}

bool IsLeadingSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Copies at most size - 1 bytes and always terminates.
void CopyText(char* target, size_t size, std::string_view text) {
  const size_t length = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(target, text.data(), length);
  target[length] = '\0';
}

int TableKind(const std::string& type) {
  if (type.empty() || type == "TABLE" || type == "T" || type == "U") return TABLE_KIND_TABLE;
  if (type == "SYSTEM TABLE") return TABLE_KIND_SYSTEM;
  if (type == "VIEW" || type == "V") return TABLE_KIND_VIEW;
  return TABLE_KIND_OTHER;
}

int TruncateToInt(double value) {
  // A provider may report an unlimited length as a huge number.
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

struct CommandKind {
  std::string_view keyword;
  int kind;
};

constexpr CommandKind kCommandKinds[] = {
    {"SELECT", 1}, {"INSERT", 0},   {"DELETE", 0},  {"UPDATE", 0}, {"DROP", 0},
    {"REMOVE", 0}, {"CREATE", 0},   {"TRUNCATE", 0}, {"RESTORE", 0}, {"ALTER", 0},
};

}  // namespace

CAdoDatabase::CAdoDatabase() {
  for (std::string_view word : kormdb::SqlServerReservedWords()) m_mapReserveSqlServer.emplace(word);
  for (std::string_view word : kormdb::OdbcReservedWords()) m_mapReserveOdbc.emplace(word);
}

CAdoDatabase::~CAdoDatabase() {
  try {
    const ado::ConnectionPtr connection = ConnectionObject();
    if (m_bConnect && connection) connection->Close();
  } catch (...) {
    // A failing close at destruction changes nothing for anyone.
  }
  ReleaseObjects();
  FreeTableInfo();
}

int CAdoDatabase::Create() {
  m_eDBType = DB_NONE;
  return 1;
}

int CAdoDatabase::IsConnect() {
  m_strError.clear();
  return m_bConnect;
}

int CAdoDatabase::Connect(const char* lpszConnect, eDBType eType) {
  m_strError.clear();
  m_bConnect = 0;
  try {
    // The previous objects are dropped without an explicit close.
    ado::ConnectionPtr connection = ado::Connection::Create();
    SetObjects(connection, nullptr);
    if (!connection) return 0;
    ado::CommandPtr command = ado::Command::Create();
    SetObjects(connection, command);
    if (!command) {
      ReleaseObjects();
      return 0;
    }
    if (lpszConnect == nullptr) {
      ReleaseObjects();
      return 0;
    }

    connection->SetCommandTimeout(kCommandTimeoutSeconds);
    if (!connection->Open(lpszConnect, "", "", -1)) {
      DispError(connection->ErrorText().c_str());
      if (connection->IsOpen()) connection->Close();
      ReleaseObjects();
      return 0;
    }

    const std::string provider = connection->Provider();
    const std::string version = connection->Version();
    SwitchAppLogOn();
    WriteAppLog(Format("PROVIDER : %s", provider.c_str()).c_str());
    WriteAppLog(Format("VERSION  : %s", version.c_str()).c_str());
    m_eDBType = eType;
    m_dialect = eType == DB_SQLSERVER ? kormdb::SqlDialect::SqlServer : kormdb::DialectOfProvider(provider);
    m_bConnect = 1;
    return 1;
  } catch (...) {
    DispCurrentException();
  }
  try {
    const ado::ConnectionPtr connection = ConnectionObject();
    if (connection && connection->IsOpen()) connection->Close();
  } catch (...) {
    // The attempt has already failed; its first error is the one reported.
  }
  ReleaseObjects();
  return 0;
}

int CAdoDatabase::ConnectSqlServer(const char* lpszServer, const char* lpszUser, const char* lpszPassword,
                                   const char* lpszDatabase) {
  m_strError.clear();
  const char* server = lpszServer != nullptr ? lpszServer : "(local)";
  const char* user = OrEmpty(lpszUser);
  const char* password = OrEmpty(lpszPassword);
  const char* database = OrEmpty(lpszDatabase);
  // Each value quoted where it needs it, so that whatever was typed reaches
  // the driver exactly and can never end its attribute or add another.
  using ado::provider::QuoteOdbcValue;
  using ado::provider::QuoteOleDbValue;
  std::string connect;
  if (*user == '\0' && *password == '\0') {
    connect = Format("driver={sql server};SERVER=%s;Database=%s;UID=%s;PWD=%s;", QuoteOdbcValue(server).c_str(),
                     QuoteOdbcValue(database).c_str(), user, password);
  } else {
    connect = Format("Provider=SQLOLEDB; Server=%s; User Id=%s; Password=%s; Initial Catalog=%s;",
                     QuoteOleDbValue(server).c_str(), QuoteOleDbValue(user).c_str(),
                     QuoteOleDbValue(password).c_str(), QuoteOleDbValue(database).c_str());
  }
  return Connect(connect.c_str(), DB_SQLSERVER);
}

int CAdoDatabase::ConnectODBC(const char* lpszDataSource, const char* lpszUser, const char* lpszPassword,
                              const char* lpszDSN) {
  m_strError.clear();
  const std::string connect = Format("ODBC;Data Source=%s;DSN=%s;UID=%s;PWD=%s;", OrEmpty(lpszDataSource),
                                     OrEmpty(lpszDSN), OrEmpty(lpszUser), OrEmpty(lpszPassword));
  return Connect(connect.c_str(), DB_ODBC);
}

int CAdoDatabase::ConnectAccess(const char* lpszDatabase, const char* lpszProvider) {
  const std::string connect = Format("Provider=%s;Data Source =%s", OrEmpty(lpszProvider), OrEmpty(lpszDatabase));
  return Connect(connect.c_str(), DB_ACCESS);
}

int CAdoDatabase::ConnectOracle(const char* lpszDataSource, const char* lpszUser, const char* lpszPassword) {
  m_strError.clear();
  const std::string connect = Format("Provider=MSDAORA;Data Source=%s;User ID=%s;Password=%s;",
                                     OrEmpty(lpszDataSource), OrEmpty(lpszUser), OrEmpty(lpszPassword));
  return Connect(connect.c_str(), DB_ORACLE);
}

int CAdoDatabase::Close() {
  FreeTableInfo();
  const ado::ConnectionPtr connection = ConnectionObject();
  if (!connection) {
    DispError("");
    return 0;
  }
  try {
    // A statement that another thread runs keeps the connection's session
    // open until it ends; the close itself returns at once.
    if (!connection->Close()) {
      DispError(connection->ErrorText().c_str());
      return 0;
    }
  } catch (...) {
    DispCurrentException();
    return 0;
  }
  ReleaseObjects();
  m_bConnect = 0;
  return 1;
}

bool CAdoDatabase::IsConnectionLost() const {
  const ado::ConnectionPtr connection = ConnectionObject();
  return connection && connection->IsConnectionLost();
}

void CAdoDatabase::Cancel() {
  // A copy, so a connection released meanwhile stays alive for the call.
  const ado::ConnectionPtr connection = ConnectionObject();
  if (connection) {
    connection->Cancel();
  }
}

ado::ConnectionPtr CAdoDatabase::ConnectionObject() const {
  std::lock_guard<std::mutex> lock(m_objectMutex);
  return m_pConnection;
}

ado::CommandPtr CAdoDatabase::CommandObject() const {
  std::lock_guard<std::mutex> lock(m_objectMutex);
  return m_pCommand;
}

void CAdoDatabase::SetObjects(ado::ConnectionPtr connection, ado::CommandPtr command) {
  ado::ConnectionPtr oldConnection;
  ado::CommandPtr oldCommand;
  {
    std::lock_guard<std::mutex> lock(m_objectMutex);
    oldConnection = std::exchange(m_pConnection, std::move(connection));
    oldCommand = std::exchange(m_pCommand, std::move(command));
  }
  // Released outside the lock: letting a connection go may close it, which
  // takes its time, and a Cancel meanwhile must not wait for that.
}

eDBType CAdoDatabase::GetDBType() {
  m_strError.clear();
  return m_eDBType;
}

void CAdoDatabase::SetODBCType(eODBCType eType) { m_eODBCType = eType; }

eODBCType CAdoDatabase::GetODBCType() const { return m_eODBCType; }

int CAdoDatabase::SetErrorOut(int bErrorOut) {
  const int previous = m_bErrorOut;
  m_bErrorOut = bErrorOut;
  return previous;
}

const char* CAdoDatabase::GetError() const { return m_strError.c_str(); }

CAdoDatabase::ErrorDisplayFn CAdoDatabase::SetErrorDisplay(ErrorDisplayFn fn) { return g_errorDisplay.exchange(fn); }

void CAdoDatabase::DispCurrentException() {
  try {
    throw;
  } catch (const std::exception& e) {
    DispError(e.what());
  } catch (...) {
    DispError("");
  }
}

void CAdoDatabase::DispError(const char* lpszError) {
  if (m_bErrorOut) {
    if (ErrorDisplayFn display = g_errorDisplay.load()) {
      try {
        display(OrEmpty(lpszError));
      } catch (...) {
        // A display that fails must not turn an error value into an exception.
      }
    }
  }
  m_strError = OrEmpty(lpszError);
}

// ---- statements and values ---------------------------------------------

int CAdoDatabase::CheckCommandType(const char* lpszSQL) const {
  std::string_view text = OrEmpty(lpszSQL);
  while (!text.empty() && IsLeadingSpace(text.front())) text.remove_prefix(1);
  for (const CommandKind& row : kCommandKinds) {
    // A text that is exactly the keyword is not recognised: it must be longer.
    if (text.size() > row.keyword.size() && StartsWithNoCase(text, row.keyword)) return row.kind;
  }
  return -1;
}

void CAdoDatabase::PrepareCommand(const ado::CommandPtr& command, const ado::ConnectionPtr& connection,
                                  const char* lpszSQL, long nCommandType) {
  command->SetCommandType(nCommandType);
  command->SetActiveConnection(connection);
  command->SetCommandText(OrEmpty(lpszSQL));
  command->SetCommandTimeout(kCommandTimeoutSeconds);
}

RecordsetPtr CAdoDatabase::ExecSQL(const char* lpszSQL) {
  m_strError.clear();
  try {
    const int kind = CheckCommandType(lpszSQL);
    // Copies: a Close from another thread must not free them mid-statement.
    const ado::CommandPtr command = CommandObject();
    const ado::ConnectionPtr connection = ConnectionObject();
    if (!command || !connection) {
      DispError("");
      return nullptr;
    }
    PrepareCommand(command, connection, lpszSQL, kind == -1 ? ado::adCmdUnknown : ado::adCmdText);
    RecordsetPtr recordset = command->Execute();
    if (!recordset) {
      DispError(command->ErrorText().c_str());
      return nullptr;
    }
    // A text that starts with a statement without rows may still hold a
    // query after it: its rows are the answer.
    if (kind == 0 && !recordset->IsOpen()) return nullptr;
    return recordset;
  } catch (...) {
    DispCurrentException();
  }
  return nullptr;
}

RecordsetPtr CAdoDatabase::OpenRecordSet(const char* lpszSQL) { return OpenRecordSetWithLock(lpszSQL, ado::adLockReadOnly); }

RecordsetPtr CAdoDatabase::OpenEditRecordSet(const char* lpszSQL) {
  return OpenRecordSetWithLock(lpszSQL, ado::adLockOptimistic);
}

RecordsetPtr CAdoDatabase::OpenRecordSetWithLock(const char* lpszSQL, int nLockType) {
  m_strError.clear();
  try {
    RecordsetPtr recordset = ado::Recordset::Create();
    const ado::CommandPtr command = CommandObject();
    const ado::ConnectionPtr connection = ConnectionObject();
    if (!recordset || !command || !connection) {
      DispError("");
      return nullptr;
    }
    PrepareCommand(command, connection, lpszSQL, ado::adCmdUnknown);
    recordset->PutSource(command);
    if (!recordset->Open(ado::adOpenDynamic, nLockType, ado::adCmdUnknown)) {
      DispError(recordset->ErrorText().c_str());
      return nullptr;
    }
    return recordset;
  } catch (...) {
    DispCurrentException();
  }
  return nullptr;
}

ado::Variant CAdoDatabase::GetFieldValue(const RecordsetPtr& pRecordset, const char* lpszFieldName) {
  ado::Variant value;
  ReadFieldValue(pRecordset, lpszFieldName, value);
  return value;
}

template <typename Locate>
bool CAdoDatabase::ReadField(const RecordsetPtr& pRecordset, ado::Variant& value, Locate locate) {
  m_strError.clear();
  try {
    if (!pRecordset) {
      value = ado::Variant::MakeNull();
      DispError("");
      return false;
    }
    if (pRecordset->RecordCount() == 0) {
      value = ado::Variant::MakeNull();
      return true;
    }
    const long index = locate(*pRecordset);
    if (index < 0) {
      value = ado::Variant::MakeNull();
      return false;
    }
    value = pRecordset->ValueAt(index);
    return true;
  } catch (...) {
    DispCurrentException();
  }
  value = ado::Variant::MakeNull();
  return false;
}

bool CAdoDatabase::ReadFieldValue(const RecordsetPtr& pRecordset, const char* lpszFieldName, ado::Variant& value) {
  const std::string_view name = OrEmpty(lpszFieldName);
  return ReadField(pRecordset, value, [&](ado::Recordset& records) -> long {
    // Collect gives Null both for an SQL NULL and for a failure; the field
    // index and the current row tell them apart. The value is then read by
    // the index just found: a second look-up by name per value is what a
    // result of millions of rows would pay for.
    const long index = records.FieldIndex(name);
    if (index < 0 || records.IsEOF()) {
      records.Collect(name);
      DispError(records.ErrorText().c_str());
      return -1;
    }
    return index;
  });
}

ado::Variant CAdoDatabase::GetFieldValue(const RecordsetPtr& pRecordset, long nFieldIndex) {
  ado::Variant value;
  ReadFieldValue(pRecordset, nFieldIndex, value);
  return value;
}

bool CAdoDatabase::ReadFieldValue(const RecordsetPtr& pRecordset, long nFieldIndex, ado::Variant& value) {
  return ReadField(pRecordset, value, [&](ado::Recordset& records) -> long {
    // ValueAt gives Null for a failure as for an SQL NULL; the same checks
    // as a read by name tell them apart.
    if (!records.IsOpen()) {
      DispError("レコードセットは閉じられています。");
      return -1;
    }
    if (nFieldIndex < 0 || nFieldIndex >= records.FieldCount()) {
      DispError(("レコードセットにフィールド番号 " + std::to_string(nFieldIndex) + " がありません。").c_str());
      return -1;
    }
    if (records.IsEOF()) {
      DispError("現在の行がありません（レコードセットの終端です）。");
      return -1;
    }
    return nFieldIndex;
  });
}

bool CAdoDatabase::MoveNextRow(const RecordsetPtr& pRecordset) {
  if (pRecordset->MoveNext()) return true;
  // MoveNext also answers false when already at the end; only a failed fetch
  // is an error.
  if (pRecordset->ErrorText().empty() && pRecordset->IsEOF()) return true;
  DispError(pRecordset->ErrorText().c_str());
  return false;
}

int CAdoDatabase::IsReserve(const char* lpszWord) const {
  if (lpszWord == nullptr) return 0;
  const std::string word = AsciiUpperCopy(lpszWord);
  switch (m_eDBType) {
    case DB_SQLSERVER:
      return m_mapReserveSqlServer.contains(word) ? 1 : 0;
    case DB_ODBC:
      return m_mapReserveOdbc.contains(word) ? 1 : 0;
    default:
      return 0;
  }
}

// ---- catalog -------------------------------------------------------------

RecordsetPtr CAdoDatabase::GetDatabases() {
  m_strError.clear();
  const ado::CommandPtr command = CommandObject();
  if (!command) {
    DispError("internal error CAdoDatabase::GetDatabases().\nm_pCommand is fault.");
    return nullptr;
  }
  try {
    PrepareCommand(command, ConnectionObject(), "sp_databases", ado::adCmdUnknown);
    RecordsetPtr recordset = command->Execute();
    if (!recordset) DispError(command->ErrorText().c_str());
    return recordset;
  } catch (...) {
    DispCurrentException();
  }
  return nullptr;
}

RecordsetPtr CAdoDatabase::GetTables(const char* /*lpszUnused*/) {
  m_strError.clear();
  FreeTableInfo();
  try {
    const ado::ConnectionPtr connection = ConnectionObject();
    if (!connection) {
      DispError("");
      return nullptr;
    }
    RecordsetPtr recordset = connection->OpenSchema(ado::adSchemaTables);
    if (!recordset) {
      DispError(connection->ErrorText().c_str());
      return nullptr;
    }
    while (!recordset->IsEOF()) {
      ado::Variant name;
      ado::Variant type;
      if (!ReadFieldValue(recordset, "TABLE_NAME", name)) return nullptr;
      if (!ReadFieldValue(recordset, "TABLE_TYPE", type)) return nullptr;
      auto info = std::make_unique<tagTABLEINFO>();
      const std::string tableName = name.ToString();
      CopyText(info->szName, sizeof info->szName, tableName);
      info->nKind = TableKind(type.ToString());
      // A later row of the same name (another owner) replaces the earlier one.
      m_mapTableInfo[tableName] = std::move(info);
      if (!MoveNextRow(recordset)) return nullptr;
    }
    recordset->Close();

    // The caller walks a fresh rowset from its first row.
    recordset = connection->OpenSchema(ado::adSchemaTables);
    if (!recordset) DispError(connection->ErrorText().c_str());
    return recordset;
  } catch (...) {
    DispCurrentException();
  }
  return nullptr;
}

tagTABLEINFO* CAdoDatabase::GetTableInfo(const char* lpszTable) {
  m_strError.clear();
  if (lpszTable == nullptr || m_mapTableInfo.empty()) return nullptr;
  const auto found = m_mapTableInfo.find(lpszTable);
  return found != m_mapTableInfo.end() ? found->second.get() : nullptr;
}

namespace {

// Schemas that hold the database system's own routines: the standard's
// information schema and the catalogs of the common back ends.
bool IsSystemSchema(const std::string& schema) {
  for (const char* system : {"information_schema", "pg_catalog", "sys", "SYSIBM", "SYSFUN", "SYSPROC"}) {
    if (schema.size() == std::strlen(system)) {
      bool same = true;
      for (std::size_t i = 0; i < schema.size() && same; ++i) {
        same = std::tolower(static_cast<unsigned char>(schema[i])) == std::tolower(static_cast<unsigned char>(system[i]));
      }
      if (same) return true;
    }
  }
  return false;
}

}  // namespace

RecordsetPtr CAdoDatabase::GetColumns(const char* lpszTable) {
  m_strError.clear();
  const std::string sql = "sp_columns @table_name = " + sqlnames::QuoteLiteral(OrEmpty(lpszTable));
  return OpenRecordSet(sql.c_str());
}

RecordsetPtr CAdoDatabase::GetProcedures() {
  if (!IsConnect()) return nullptr;
  if (m_eDBType != DB_ODBC || m_eODBCType == ODBC_MICROSOFT) {
    return OpenRecordSet("select name from sysobjects where xtype='P'");
  }
  // Other ODBC back ends have no sysobjects: the driver's catalog lists
  // their procedures and functions, less the system's own.
  m_strError.clear();
  const ado::ConnectionPtr connection = ConnectionObject();
  if (!connection) return nullptr;
  try {
    RecordsetPtr catalog = connection->OpenSchema(ado::adSchemaProcedures);
    if (!catalog) {
      DispError(connection->ErrorText().c_str());
      return nullptr;
    }
    std::vector<ado::Variant> names;
    const long schemaField = catalog->FieldIndex("PROCEDURE_SCHEMA");
    const long nameField = catalog->FieldIndex("PROCEDURE_NAME");
    while (!catalog->IsEOF()) {
      if (!IsSystemSchema(catalog->ValueAt(schemaField).ToString())) names.push_back(catalog->ValueAt(nameField));
      if (!catalog->MoveNext()) break;
    }
    ado::FieldInfo name;
    name.name = "name";
    name.type = ado::adVarWChar;
    return ado::Recordset::FromRows({name}, std::move(names));
  } catch (...) {
    DispCurrentException();
  }
  return nullptr;
}

CColumnInfo* CAdoDatabase::GetColumnInfo(const char* lpszTable) {
  const ado::ConnectionPtr connection = ConnectionObject();
  if (!connection) return nullptr;
  std::unique_ptr<CColumnInfo> columns;
  try {
    RecordsetPtr recordset = connection->OpenSchema(ado::adSchemaColumns);
    if (!recordset) {
      DispError(connection->ErrorText().c_str());
      return nullptr;
    }
    const std::string_view table = OrEmpty(lpszTable);
    // Tables of one name in several schemas: the columns are those of the
    // first schema that has it, never a mix.
    std::optional<std::string> schema;
    while (!recordset->IsEOF()) {
      ado::Variant tableName;
      if (!ReadFieldValue(recordset, "TABLE_NAME", tableName)) return nullptr;
      ado::Variant tableSchema;
      if (tableName.ToString() == table && !ReadFieldValue(recordset, "TABLE_SCHEMA", tableSchema)) return nullptr;
      if (tableName.ToString() == table && !schema) schema = tableSchema.ToString();
      if (tableName.ToString() == table && *schema == tableSchema.ToString()) {
        ado::Variant name;
        ado::Variant type;
        ado::Variant nullable;
        ado::Variant length;
        if (!ReadFieldValue(recordset, "COLUMN_NAME", name) || !ReadFieldValue(recordset, "DATA_TYPE", type) ||
            !ReadFieldValue(recordset, "IS_NULLABLE", nullable) ||
            !ReadFieldValue(recordset, "CHARACTER_MAXIMUM_LENGTH", length)) {
          return nullptr;
        }
        if (!columns) columns = std::make_unique<CColumnInfo>();
        tagCOLUMNINFO info{};
        CopyText(info.szName, sizeof info.szName, name.ToString());
        // The type code is a 16-bit value in the schema.
        info.nType = static_cast<std::int16_t>(type.AsInt64());
        info.bNullable = !nullable.IsNullOrEmpty() && nullable.AsBool() ? 1 : 0;
        info.nLength = length.IsNullOrEmpty() ? 0 : TruncateToInt(length.AsDouble());
        columns->AddInfo(&info);
      }
      if (!MoveNextRow(recordset)) return nullptr;
    }
    recordset->Close();
    return columns.release();
  } catch (...) {
    DispCurrentException();
  }
  return nullptr;
}

// ---- lifetime ------------------------------------------------------------

void CAdoDatabase::ReleaseObjects() { SetObjects(nullptr, nullptr); }

void CAdoDatabase::FreeTableInfo() { m_mapTableInfo.clear(); }
