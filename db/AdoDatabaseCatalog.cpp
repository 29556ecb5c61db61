// The session's catalog: databases, tables, columns and procedures.

#include "db/AdoDatabase.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/AdoDatabaseInternals.h"
#include "db/SqlNames.h"
#include "db/ado/Command.h"
#include "db/ado/Connection.h"
#include "db/ado/DataTypes.h"
#include "db/ado/Recordset.h"

using kormdb::detail::OrEmpty;

namespace {

// Copies at most size - 1 bytes and always terminates.
void CopyText(char* target, size_t size, std::string_view text) {
  // Takes the shorter of the text and the room left for the terminator: a 300-byte name in a
  // 256-byte buffer copies 255 bytes and puts the terminator at index 255.
  const size_t length = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(target, text.data(), length);
  target[length] = '\0';
}

int TableKind(const std::string& type) {
  // An empty type counts as an ordinary table, and the one-letter codes sit beside the spelled-out
  // names, so "V" and "VIEW" both give TABLE_KIND_VIEW; any other text gives TABLE_KIND_OTHER.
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

}  // namespace

RecordsetPtr CAdoDatabase::GetDatabases() {
  m_strError.clear();
  // Uses the session's shared command object; without one nothing runs and the error is shown.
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
  // The table cache is emptied first, so after a failed read it holds only the rows read before
  // the failure, and null is returned.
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
      // A failed fetch ends the scan with null, while reaching the end of the rows counts as
      // success.
      if (!MoveNextRow(recordset)) return nullptr;
    }
    recordset->Close();

    // The caller walks a fresh rowset from its first row.
    recordset = connection->OpenSchema(ado::adSchemaTables);
    // If the second open fails, the cache stays filled but the caller gets null.
    if (!recordset) DispError(connection->ErrorText().c_str());
    return recordset;
  } catch (...) {
    DispCurrentException();
  }
  return nullptr;
}

tagTABLEINFO* CAdoDatabase::GetTableInfo(const char* lpszTable) {
  m_strError.clear();
  // Answers only from the cache that GetTables filled; a null name or an empty cache gives null.
  if (lpszTable == nullptr || m_mapTableInfo.empty()) return nullptr;
  const auto found = m_mapTableInfo.find(lpszTable);
  return found != m_mapTableInfo.end() ? found->second.get() : nullptr;
}

namespace {

// Schemas that hold the database system's own routines: the standard's
// information schema and the catalogs of the common back ends.
bool IsSystemSchema(const std::string& schema) {
  // Compares the length first, then each byte with case ignored, so "SYS" and "Sys" both match
  // "sys".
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
  // The name goes in as a string literal with its quotes doubled, so O'Brien becomes 'O''Brien'; a
  // null name becomes ''.
  const std::string sql = "sp_columns @table_name = " + sqlnames::QuoteLiteral(OrEmpty(lpszTable));
  return OpenRecordSet(sql.c_str());
}

RecordsetPtr CAdoDatabase::GetProcedures() {
  // Without a connection this returns null before the previous error text is cleared.
  if (!IsConnect()) return nullptr;
  // Sessions other than ODBC, and Microsoft's ODBC driver, read the sysobjects table directly.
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
    // Field positions are looked up once, and each row is then read by position.
    const long schemaField = catalog->FieldIndex("PROCEDURE_SCHEMA");
    const long nameField = catalog->FieldIndex("PROCEDURE_NAME");
    while (!catalog->IsEOF()) {
      if (!IsSystemSchema(catalog->ValueAt(schemaField).ToString())) names.push_back(catalog->ValueAt(nameField));
      if (!catalog->MoveNext()) break;
    }
    ado::FieldInfo name;
    name.name = "name";
    name.type = ado::adVarWChar;
    // The names are wrapped in a one-column rowset whose column is called name, the same column
    // the sysobjects query gives.
    return ado::Recordset::FromRows({name}, std::move(names));
  } catch (...) {
    DispCurrentException();
  }
  return nullptr;
}

// Returns a collection the caller owns, or null on failure; null also comes back when no row names
// the table, because the collection is only made on the first match.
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
    // Example: with rows for dbo.Orders before sales.Orders, the first matching row fixes schema
    // to dbo and the sales rows are skipped; TABLE_SCHEMA is read only for rows of the wanted
    // table.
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
          // An early return frees any partly filled collection through the unique pointer.
          return nullptr;
        }
        if (!columns) columns = std::make_unique<CColumnInfo>();
        tagCOLUMNINFO info{};
        CopyText(info.szName, sizeof info.szName, name.ToString());
        // The type code is a 16-bit value in the schema.
        info.nType = static_cast<std::int16_t>(type.AsInt64());
        // A Null or empty IS_NULLABLE counts as not nullable.
        info.bNullable = !nullable.IsNullOrEmpty() && nullable.AsBool() ? 1 : 0;
        info.nLength = length.IsNullOrEmpty() ? 0 : TruncateToInt(length.AsDouble());
        columns->AddInfo(&info);
      }
      if (!MoveNextRow(recordset)) return nullptr;
    }
    recordset->Close();
    // Ownership passes to the caller here.
    return columns.release();
  } catch (...) {
    DispCurrentException();
  }
  return nullptr;
}
