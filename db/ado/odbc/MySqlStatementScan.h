#pragma once
// Splitting a text into the statements that MariaDB reads, for its ODBC
// driver: run one call per statement, as a text of several statements run in
// one call leaves the driver's connection lock held by the calling thread.
// Any thread.

#include <string_view>
#include <vector>

namespace ado::odbc {

// The statements of text in order, each with its closing ';' (the last one
// may lack it). A ';' inside a literal ('' and "" with backslash escapes), a
// quoted name (``), a comment (#, "-- ", /* */) or the body of a CREATE
// statement (BEGIN ... END, CASE ... END) or of BEGIN NOT ATOMIC does not end
// a statement. Pieces that hold only blanks, semicolons and comments are left out.
std::vector<std::string_view> SplitMySqlStatements(std::string_view text);

}  // namespace ado::odbc
