#pragma once
// The columns of the schema rowsets, with ADO's names, as every provider
// delivers them: Session::Tables() and Session::Columns() fill rows in this
// field order. Any thread.

#include <vector>

#include "db/ado/Field.h"

namespace ado::provider {

// Field positions of the tables rowset (adSchemaTables).
enum TablesColumn : int { kTablesCatalog, kTablesSchema, kTablesName, kTablesType, kTablesColumnCount };

// Field positions of the columns rowset (adSchemaColumns).
enum ColumnsColumn : int {
  kColumnsCatalog,
  kColumnsSchema,
  kColumnsTableName,
  kColumnsColumnName,
  kColumnsOrdinal,
  kColumnsIsNullable,
  kColumnsDataType,
  kColumnsMaxLength,
  kColumnsColumnCount
};

// Field positions of the procedures rowset (adSchemaProcedures).
enum ProceduresColumn : int { kProceduresCatalog, kProceduresSchema, kProceduresName, kProceduresColumnCount };

// PROCEDURE_CATALOG, PROCEDURE_SCHEMA, PROCEDURE_NAME (String or Null).
std::vector<FieldInfo> ProceduresSchemaFields();

// TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE (String or Null).
std::vector<FieldInfo> TablesSchemaFields();

// TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME (String or Null),
// ORDINAL_POSITION (I8), IS_NULLABLE (Bool), DATA_TYPE (I2, DataTypeEnum),
// CHARACTER_MAXIMUM_LENGTH (I8 or Null).
std::vector<FieldInfo> ColumnsSchemaFields();

}  // namespace ado::provider
