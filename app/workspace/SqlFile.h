#pragma once
// Reading and writing the SQL editor's files, apart from the editor so that a
// worker thread can do it while the window goes on. Any thread.

#include <string>

#include <QString>

// A file's text in the editor form (see EditorText): UTF-8 or cp932 decoded,
// each CR LF pair or LF a "\n", a lone CR kept, ending with a line break.
struct SqlFileText {
  enum class Outcome { Read, Unreadable, UnknownEncoding, TooLarge };
  Outcome outcome = Outcome::Unreadable;
  QString text;
};

// Reads path. TooLarge when the text does not fit in memory.
SqlFileText ReadSqlFile(const std::string& path);

// Writes text (editor form) to path as cp932 (UTF-8 with a BOM when a
// character does not fit) with CR LF for each "\n" and every other character
// as it is, through a temporary file that replaces the old one. False with
// the system's text in *error; the old file then stays as it was.
bool WriteSqlFile(const std::string& path, const QString& text, std::string* error);
