#pragma once
// What the completion list offers at the caret: the word being typed (the
// part a chosen name replaces) and whether tables, the columns of one table
// or anything fits there. It reads the statement around the caret with the
// editor's lexer, so comments, literals and quoted names are read the way the
// back end reads them, and finds the table an alias stands for in that
// statement's FROM, JOIN and UPDATE clauses. Any thread.

#include <QString>

class QTextDocument;

#include "db/SqlDialect.h"

struct CompletionContext {
  enum class Kind {
    Anything,  // templates, then tables
    Tables,    // after FROM, JOIN, UPDATE, INTO (DELETE FROM included)
    Columns,   // after "name."
    Nothing,   // inside a comment or a literal: no names
  };
  Kind kind = Kind::Anything;
  // Where the word being typed starts, and the word up to the caret (an
  // opening quote or bracket included).
  qsizetype wordStart = 0;
  QString word;
  // For Columns: the table whose columns fit, the alias resolved (the name
  // before the dot when it is no alias of the statement); unquoted.
  QString table;
};

// The context at caret in text, read the way dialect reads SQL.
CompletionContext FindCompletionContext(const QString& text, qsizetype caret, kormdb::SqlDialect dialect);
// The same in a document (its positions), read from the lines within some
// thousands of characters of the caret. UI thread, as the document.
CompletionContext FindCompletionContext(const QTextDocument& document, int caret, kormdb::SqlDialect dialect);

// word without the opening quote, bracket or backquote the user typed, for
// matching against names.
QString CompletionMatchText(const QString& word);
