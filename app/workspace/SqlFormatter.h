#pragma once
// The one-key SQL formatter and the search for the statement under the caret.
// Texts use "\n" as line break (the editor's form). Both read the text the
// way the back end of dialect does (see SqlLexer.h). Any thread.

#include <vector>

#include <QString>
#include <QStringView>

#include "controls/TextCuts.h"
#include "db/SqlDialect.h"

// Breaks the text into lines: after every comma not already at a line's
// end, and before " OR ", " AND ", " FROM ", " WHERE ", " ORDER BY ",
// " GROUP BY ", " LEFT JOIN ", " RIGHT JOIN " and " INNER JOIN " (upper
// case, one space on each side; the space before the keyword becomes the
// line break, unless it already starts a line). Literals, quoted and
// bracketed names and comments are left exactly as they are, and formatting
// a formatted text changes nothing.
QString FormatSql(const QString& text, kormdb::SqlDialect dialect = kormdb::SqlDialect::Any);

// The statement that holds position. A statement ends at a ';' outside
// literals, names, comments, dollar-quoted bodies and the BEGIN ... END of a
// trigger, procedure or function body (the ';' is not part of it), or at a
// blank line outside all of those. A caret right after a ';' belongs to the
// statement the ';' ends. Returns the statement's range [start, end) without
// surrounding white space; an empty range (start == end) when the caret is
// in no statement.
struct TextRange {
  qsizetype start = 0;
  qsizetype end = 0;
};
TextRange StatementAt(const QString& text, qsizetype position,
                      kormdb::SqlDialect dialect = kormdb::SqlDialect::Any);

// Matching cut points of a text and its formatted form: formatted[0, to)
// is the format of text[0, from). The formatter only turns spaces into line
// breaks and adds line breaks, so the two can be cut together after a line
// break they share, at least piece characters apart; the last point is the
// two ends. Lets a large format be put in place a piece at a time (see
// PutPieces).
std::vector<TextCut> FormatCuts(QStringView text, QStringView formatted, qsizetype piece);
