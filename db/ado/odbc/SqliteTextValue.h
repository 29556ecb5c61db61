#pragma once
// Values of SQLite's ODBC driver read as text. SQLite keeps any storage class
// in any column, and the driver converts a value to the column's described
// type (an integer column's 'abc' becomes NULL, its 1.5 becomes 1); its text
// form is faithful. This turns that text back into what SQLite holds: the
// driver's own forms of an integer, a real and a blob (X'00FF') become those
// values, as the SQLite provider delivers them; any other text is a String.
// Any thread.

#include <string>

#include "db/ado/Variant.h"
#include "db/ado/odbc/OdbcTypeMap.h"

namespace ado::odbc {

class SqliteTextValue {
 public:
  // The value of a cell whose column would be read as columnKind. An
  // integer takes the narrowest kind that column allows, as SQLite's own
  // provider gives it.
  static Variant FromText(std::string text, OdbcValueKind columnKind);
  // The value of a cell of a character column, where the driver passes text
  // as it is: a blob's form becomes Binary, anything else stays a String.
  static Variant FromCharacterText(std::string text);
};

}  // namespace ado::odbc
