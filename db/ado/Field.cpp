/*
 * A Field holds only its record set and column index, and it asks the record set on every call.
 * Each accessor therefore reflects the record set's current column description and current row.
 * GetProperty maps two property names onto the optional flags of FieldInfo.
 */
#include "db/ado/Field.h"

#include "db/ado/AsciiCase.h"
#include "db/ado/Recordset.h"

namespace ado {

const FieldInfo& Field::Info() const {
  // GetFieldInfo answers an out-of-range index with an empty description.
  return m_owner->GetFieldInfo(m_index);
}

const std::string& Field::Name() const { return Info().name; }

int Field::Type() const { return Info().type; }

long Field::DefinedSize() const { return Info().definedSize; }

long Field::Attributes() const { return Info().attributes; }

Variant Field::Value() const { return m_owner->ValueAt(m_index); }

bool Field::GetProperty(std::string_view name, Variant& value) const {
  const FieldInfo& info = Info();
  const std::optional<bool>* flag = nullptr;
  if (EqualsIgnoreCase(name, "ISAUTOINCREMENT")) {
    flag = &info.isAutoIncrement;
  } else if (EqualsIgnoreCase(name, "KEYCOLUMN")) {
    flag = &info.isKeyColumn;
  }
  // Returns false both for an unknown name and for a flag the provider left unset, and in both
  // cases value is left unchanged.
  if (flag == nullptr || !flag->has_value()) return false;
  value = Variant::FromBool(**flag);
  return true;
}

}  // namespace ado
