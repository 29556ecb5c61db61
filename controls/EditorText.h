#pragma once
// Text in and out of an editor's QTextDocument without any character changed.
//
// The document holds every line break as a block separator, whatever the
// text had there, and toPlainText also turns no-break spaces into spaces.
// So a line break other than "\n" (a lone CR, U+2028, U+2029, and the U+FDD0
// and U+FDD1 that the document also takes as breaks) is remembered on the two
// lines it separates and given back as the same character; every such break
// starts a line of its own, so each line on screen has its own number.
//
// The editor form of a text: UTF-8 or UTF-16 with "\n" for an ordinary line
// break and the character itself for any other; one character per break, so
// positions in it are document positions. Files and the clipboard write an
// ordinary break as CR LF or "\n"; FromCrLf and ToCrLf move between the two.
// Pasted text is read as files are, so a copied CR break right before an
// ordinary one pastes back as one break (a saved file keeps both: "\r\r\n").
// FromCrLf and ToCrLf run on any thread; the others on the thread that owns
// the document (the UI thread).

#include <string>
#include <string_view>

#include <QString>

class QTextCursor;
class QTextDocument;

class EditorText {
 public:
  // True for every character the document turns into a line break.
  static bool IsLineBreak(QChar c);

  // The document's characters in [start, end) (document positions), in the
  // editor form.
  static QString Between(const QTextDocument* document, int start, int end);
  static QString Whole(const QTextDocument* document);

  // Replaces the cursor's selection by text (editor form) as one undoable
  // change; the cursor ends after it. A break in text starts a new line and
  // reads back as the same character.
  static void Insert(QTextCursor& cursor, const QString& text);

  // Puts right what a join of two lines (a removal that started at position)
  // may have left wrong in the record of the breaks around the joined line.
  // An editor calls it on every change that removed text.
  static void Repair(QTextDocument* document, int position);

  // Each CR LF pair becomes "\n"; a lone CR stays, as the line break it is.
  static std::string FromCrLf(std::string_view text);
  // Each "\n" becomes CR LF; every other character stays. The inverse of
  // FromCrLf for every text that FromCrLf gives.
  static std::string ToCrLf(std::string_view text);
};
