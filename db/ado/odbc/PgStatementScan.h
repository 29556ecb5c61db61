#pragma once
// Whether a statement text may run in psqlODBC's server-side cursor mode.
// In that mode the driver wraps a text that begins with SELECT or WITH in
// DECLARE ... CURSOR FOR, which the server accepts only for a query that
// changes nothing: a WITH that inserts, updates or deletes, and SELECT ...
// INTO, fail there. Any thread.

#include <string_view>

namespace ado::odbc {

// True only for one query (blanks and comments around it, at most one ';'
// after it) whose first keyword is SELECT or WITH and that has none of the
// words INSERT, UPDATE, DELETE, MERGE and INTO. The text is read as
// PostgreSQL reads it, so words inside literals ('', E'', $$ $tag$), quoted
// names and comments (nested /* */ too) do not count. False when in doubt,
// such as for several statements or an unclosed literal or comment: the text
// then runs outside a cursor, which is always correct.
bool PgQueryMayStream(std::string_view text);

}  // namespace ado::odbc
