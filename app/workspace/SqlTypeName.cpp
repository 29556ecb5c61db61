#include "app/workspace/SqlTypeName.h"

namespace {

// The fixed names. The table is the program's own and is kept as users know
// it: 4 (single) is "float" and 5 (double) "real", 135 is "timestamp",
// currency "smallmoney", and the national character codes give "varchar".
const char* FixedTypeName(int type) {
  switch (type) {
    case 0: return "<empty>";
    case 2: return "smallint";
    case 3: return "int";
    case 4: return "float";
    case 5: return "real";
    case 6: return "smallmoney";
    case 7: return "datetime";
    case 8: return "text";
    case 9: return "<IDispatch>";
    case 10: return "<error>";
    case 11: return "bit";
    case 12: return "<Variant>";
    case 13: return "<IUnknown>";
    case 14: return "decimal";
    case 16: return "tinyint";
    case 17: return "tinyint";
    case 18: return "smallint";
    case 19: return "int";
    case 20: return "bigint";
    case 21: return "bigint";
    case 64: return "timestamp";
    case 72: return "<GUID>";
    case 128: return "binary";
    case 129: return "char";
    case 130: return "wchar";
    case 131: return "numeric";
    case 132: return "<user defined>";
    case 133: return "datetime";
    case 134: return "datetime";
    case 135: return "timestamp";
    case 136: return "<chapter>";
    case 138: return "<PropVariant>";
    case 139: return "numeric";
    case 204: return "varbinary";
    case 205: return "varbinary";
    default: return "<UNKNOW>";
  }
}

}  // namespace

void GetSqlTypeName(std::string& out, int type, const char* length) {
  if (type >= 200 && type <= 203) {
    out = length == nullptr ? std::string("varchar") : "varchar(" + std::string(length) + ")";
    return;
  }
  out = FixedTypeName(type);
}
