#pragma once
// The one-key SQL formatter and the search for the statement under the caret.
// Texts use "\n" as line break (the editor's form). Any thread.

#include <QString>

// Breaks the text into lines: after every comma, and before " OR ", " AND ",
// " FROM ", " WHERE ", " ORDER BY ", " GROUP BY ", " LEFT JOIN ",
// " RIGHT JOIN " and " INNER JOIN " (upper case, one space on each side; the
// space before the keyword becomes the line break). Literals, quoted and
// bracketed names and comments are left exactly as they are.
QString FormatSql(const QString& text);

// The statement that holds position: statements end at a ';' outside
// literals, names and comments (the ';' is not part of the statement) or at a
// blank line. A caret right after a ';' belongs to the statement the ';'
// ends. Returns the statement's range [start, end) without surrounding white
// space; an empty range (start == end) when the caret is in no statement.
struct TextRange {
  qsizetype start = 0;
  qsizetype end = 0;
};
TextRange StatementAt(const QString& text, qsizetype position);
