/*
 * Builds the field descriptions of the three schema rowsets, each a fixed list of names, ADO
 * types, defined sizes and nullability. Each list's order must match the position enums of
 * SchemaFields.h, by which providers fill rows.
 */
#include "db/ado/SchemaFields.h"

#include "db/ado/DataTypes.h"

namespace ado::provider {

namespace {

// Only the may-be-null flag can be set in attributes; every other attribute stays clear.
FieldInfo Describe(const char* name, int type, long definedSize, bool mayBeNull) {
  FieldInfo info;
  info.name = name;
  info.type = type;
  info.definedSize = definedSize;
  info.attributes = mayBeNull ? static_cast<long>(adFldMayBeNull) : 0L;
  return info;
}

// ADO reports catalog texts as wide strings of up to 128 characters.
constexpr long kNameSize = 128;

}  // namespace

std::vector<FieldInfo> TablesSchemaFields() {
  return {
      Describe("TABLE_CATALOG", adVarWChar, kNameSize, true),
      Describe("TABLE_SCHEMA", adVarWChar, kNameSize, true),
      Describe("TABLE_NAME", adVarWChar, kNameSize, false),
      Describe("TABLE_TYPE", adVarWChar, kNameSize, true),
  };
}

std::vector<FieldInfo> ProceduresSchemaFields() {
  return {
      Describe("PROCEDURE_CATALOG", adVarWChar, kNameSize, true),
      Describe("PROCEDURE_SCHEMA", adVarWChar, kNameSize, true),
      Describe("PROCEDURE_NAME", adVarWChar, kNameSize, false),
  };
}

// TABLE_NAME, COLUMN_NAME and IS_NULLABLE are the columns declared never null here.
std::vector<FieldInfo> ColumnsSchemaFields() {
  return {
      Describe("TABLE_CATALOG", adVarWChar, kNameSize, true),
      Describe("TABLE_SCHEMA", adVarWChar, kNameSize, true),
      Describe("TABLE_NAME", adVarWChar, kNameSize, false),
      Describe("COLUMN_NAME", adVarWChar, kNameSize, false),
      Describe("ORDINAL_POSITION", adBigInt, 8, true),
      Describe("IS_NULLABLE", adBoolean, 2, false),
      Describe("DATA_TYPE", adSmallInt, 2, true),
      Describe("CHARACTER_MAXIMUM_LENGTH", adBigInt, 8, true),
  };
}

}  // namespace ado::provider
