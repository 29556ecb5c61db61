#pragma once
// Syntax colouring of an SQL editor: keywords, string literals, quoted and
// bracketed names, comments and numbers, in calm colours derived from the
// editor's palette.
//
// Each block keeps the lexer state at its end (and whether it is coloured)
// in its user state, so an edit re-lexes its own blocks and the following
// ones only while an open literal or comment changes how they start. Large
// changes (loading a file, formatting) only work out the states of the
// blocks they touch, which is cheap, and colour what is on screen; other
// blocks are coloured when they scroll into view. So a 10 MB file opens
// about as fast as without colouring. UI thread only.

#include <iterator>
#include <string_view>

#include <QObject>
#include <QPalette>
#include <QSet>
#include <QString>
#include <QTextCharFormat>

class QPlainTextEdit;
class QTextBlock;

class SqlHighlighter : public QObject {
  Q_OBJECT

 public:
  explicit SqlHighlighter(QPlainTextEdit* editor);

  // The words shown as keywords (any case; compared upper-cased). Re-colours
  // only when the set changes.
  template <typename Range>
  void SetKeywords(const Range& words) {
    QSet<QString> set;
    set.reserve(qsizetype(std::size(words)));
    for (const auto& word : words) set.insert(QString::fromUtf8(word.data(), qsizetype(word.size())).toUpper());
    ReplaceKeywords(std::move(set));
  }
  // Derives the colours from palette and re-colours.
  void SetPalette(const QPalette& palette);
  // Colours the blocks on screen that are not coloured yet.
  void ColourVisible();

  enum Role { kKeyword, kString, kName, kComment, kNumber, kRoleCount };
  const QTextCharFormat& Format(Role role) const { return m_formats[role]; }

 private:
  void ReplaceKeywords(QSet<QString> words);
  void OnContentsChange(int position, int removed, int added);
  // Lexes block from startState; colours it when colour is set. Returns the
  // state at its end and stores it in the block.
  int Process(QTextBlock& block, int startState, bool colour);
  // Marks every block uncoloured and colours the visible ones.
  void Recolour();

  QPlainTextEdit* m_editor;
  QSet<QString> m_keywords;
  QTextCharFormat m_formats[kRoleCount];
  bool m_applying = false;
};
