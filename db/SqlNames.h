#pragma once
// Names taken from the catalog and composed into statements: quoted so that a
// name can never change what the statement does. Any thread.

#include <string>
#include <string_view>

namespace sqlnames {

// How a back end quotes identifiers.
enum class QuoteStyle {
  Brackets,      // [name], every ] doubled (SQL Server-like sessions, database files)
  DoubleQuotes,  // "name", every " doubled (other ODBC back ends), or the driver's own quote
};

// name as a quoted identifier. driverQuote is the character DoubleQuotes
// encloses in: the one the session's driver reports for identifiers
// (CAdoDatabase::IdentifierQuote, such as ` for MariaDB), '"' by default.
std::string QuoteIdentifier(std::string_view name, QuoteStyle style, char driverQuote);
std::string QuoteIdentifier(std::string_view name, QuoteStyle style);

// name as a string literal: in single quotes, every single quote doubled.
std::string QuoteLiteral(std::string_view name);

}  // namespace sqlnames
