#pragma once
// One column of a record set: its description and, through the record set,
// its value in the current row.

#include <optional>
#include <string>
#include <string_view>

#include "db/ado/Variant.h"

namespace ado {

// What a provider tells about one result column.
struct FieldInfo {
  std::string name;
  int type = 0;               // DataTypeEnum code
  long definedSize = 0;       // bytes or characters, as ADO reports it
  long attributes = 0;        // adFldMayBeNull (0x20) when the column accepts Null
  std::optional<bool> isAutoIncrement;  // "ISAUTOINCREMENT", when the driver can tell
  std::optional<bool> isKeyColumn;      // "KEYCOLUMN", when the driver can tell
};

class Recordset;

// A field handle as Fields.Item(i) gives it. Valid while its record set lives.
class Field {
 public:
  Field(const Recordset* owner, long index) : m_owner(owner), m_index(index) {}

  const std::string& Name() const;
  int Type() const;
  long DefinedSize() const;
  long Attributes() const;
  // The current row's value; Null when there is no current row.
  Variant Value() const;
  // Properties.Item(name).Value for "ISAUTOINCREMENT" and "KEYCOLUMN" (case
  // insensitive). False when the provider cannot tell or the name is unknown.
  bool GetProperty(std::string_view name, Variant& value) const;

 private:
  const FieldInfo& Info() const;
  const Recordset* m_owner;
  long m_index;
};

}  // namespace ado
