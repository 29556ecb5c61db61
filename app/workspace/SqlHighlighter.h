#pragma once
// Syntax colouring of an SQL editor: keywords, string literals, quoted and
// bracketed names, comments and numbers, in calm colours derived from the
// editor's palette, read the way the back end of its dialect reads SQL.
//
// Each block keeps the lexer state at its end (as a number of the states
// seen so far, which holds a dollar quote's tag and a comment's depth) and
// whether it is coloured in its user state, so an edit re-lexes its own
// blocks and the following ones only while an open literal or comment
// changes how they start. Only blocks on screen are coloured as the states
// are worked out; the others are coloured when they scroll into view.
//
// Working out the states is done in slices of a few milliseconds: the part
// that fits runs at once, the rest from the event loop, so an unclosed "/*"
// typed at the top of a 10 MB text costs no more than any other key. Blocks
// past the point reached so far keep their old colours on screen until the
// slices reach them. UI thread only.

#include <iterator>
#include <utility>
#include <string_view>

#include <QObject>
#include <QHash>
#include <QList>
#include <QPalette>
#include <QSet>
#include <QString>
#include <QTextCharFormat>
#include <QTimer>

#include "app/workspace/SqlLexer.h"
#include "db/SqlDialect.h"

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
  // Reads the text as dialect's back end does; re-lexes and re-colours only
  // when it changes.
  void SetDialect(kormdb::SqlDialect dialect);
  kormdb::SqlDialect Dialect() const { return m_dialect; }
  // Derives the colours from palette and re-colours.
  void SetPalette(const QPalette& palette);
  // Colours the blocks on screen that are not coloured yet.
  void ColourVisible();
  // True when every block's state is worked out, false while slices remain.
  bool IsUpToDate() const { return m_frontier < 0; }

  enum Role { kKeyword, kString, kName, kComment, kNumber, kRoleCount };
  const QTextCharFormat& Format(Role role) const { return m_formats[role]; }

 private:
  void ReplaceKeywords(QSet<QString> words);
  void OnContentsChange(int position, int removed, int added);
  // Works out block states from m_frontier on for up to budgetMs (no limit
  // when negative); schedules the next slice when some remain.
  void Advance(qint64 budgetMs);
  // The block numbers on screen, with a few more below, as [first, last].
  // The blocks on screen. Inside a change of the document its layout is not
  // up to date yet, so the range found before the change serves then.
  std::pair<int, int> VisibleRange();
  // Lexes block from its start state; colours it when colour is set.
  // Returns the number of the state at its end; stores it in the block
  // unless store is false.
  int Process(QTextBlock& block, sqllex::State start, bool colour, bool store = true);
  // Marks every block uncoloured and colours the visible ones.
  void Recolour();
  // The state at the end of block (Normal before the first block and for a
  // block not lexed yet).
  const sqllex::State& EndState(const QTextBlock& block) const;
  int StateNumber(const sqllex::State& state);

  QPlainTextEdit* m_editor;
  QSet<QString> m_keywords;
  kormdb::SqlDialect m_dialect = kormdb::SqlDialect::Any;
  sqllex::SqlSyntax m_syntax = sqllex::SyntaxOf(kormdb::SqlDialect::Any);
  // Every end state met so far, by number; 0 is Normal.
  QList<sqllex::State> m_states{sqllex::State()};
  QHash<sqllex::State, int> m_stateNumbers{{sqllex::State(), 0}};
  QTextCharFormat m_formats[kRoleCount];
  bool m_applying = false;
  // The first block whose start state may be stale, -1 when none; blocks
  // before m_forceUntil are re-lexed even when their end state matches.
  int m_frontier = -1;
  int m_forceUntil = 0;
  int m_blockCount = 1;
  bool m_inChange = false;
  std::pair<int, int> m_visible{0, 0};
  QTimer m_slice;
};
