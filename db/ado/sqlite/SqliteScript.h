#pragma once
// Splitting a text into the statements that SQLite reads, for the SQLite
// ODBC driver, which runs one statement per call. Any thread.

#include <string_view>
#include <vector>

namespace ado::provider {

// The statements of text in order, each with its closing ';' (the last one
// may lack it). A ';' inside a literal, a quoted name, a comment or a
// trigger's body does not end a statement. Pieces that hold only blanks,
// semicolons and comments are left out.
std::vector<std::string_view> SplitSqliteStatements(std::string_view text);

// True when text holds nothing but blanks, semicolons and comments.
bool OnlyBlanksAndComments(std::string_view text);

}  // namespace ado::provider
