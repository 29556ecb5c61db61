/*
 * The enumerators are unscoped and have fixed underlying types, so they compare directly with the
 * plain int and long values used elsewhere, such as OpenSchema's schema id and FieldInfo's type
 * code. The numbers have gaps that follow the published values, so none may be renumbered.
 */
#pragma once
// ADO's published numbers: field type codes (DataTypeEnum), field attributes,
// schema ids, command, cursor and lock types. Callers compare against these.

namespace ado {

enum DataTypeEnum : int {
  adEmpty = 0,
  adSmallInt = 2,
  adInteger = 3,
  adSingle = 4,
  adDouble = 5,
  adCurrency = 6,
  adDate = 7,
  adBSTR = 8,
  adError = 10,
  adBoolean = 11,
  adVariant = 12,
  adDecimal = 14,
  adTinyInt = 16,
  adUnsignedTinyInt = 17,
  adUnsignedSmallInt = 18,
  adUnsignedInt = 19,
  adBigInt = 20,
  adUnsignedBigInt = 21,
  adGUID = 72,
  adBinary = 128,
  adChar = 129,
  adWChar = 130,
  adNumeric = 131,
  adDBDate = 133,
  adDBTime = 134,
  adDBTimeStamp = 135,
  adVarChar = 200,
  adLongVarChar = 201,
  adVarWChar = 202,
  adLongVarWChar = 203,
  adVarBinary = 204,
  adLongVarBinary = 205,
};

// These are bit flags within a field's attributes, so they are tested with & rather than ==.
enum FieldAttributeEnum : long {
  adFldMayBeNull = 0x20,
  adFldLong = 0x80,
};

enum SchemaEnum : int {
  adSchemaColumns = 4,
  adSchemaProcedures = 16,
  adSchemaTables = 20,
};

enum CommandTypeEnum : long {
  adCmdText = 1,
  adCmdUnknown = 8,
};

enum CursorTypeEnum : int {
  adOpenForwardOnly = 0,
  adOpenKeyset = 1,
  adOpenDynamic = 2,
  adOpenStatic = 3,
};

enum LockTypeEnum : int {
  adLockReadOnly = 1,
  adLockPessimistic = 2,
  adLockOptimistic = 3,
};

}  // namespace ado
