#pragma once
// The one small SQL lexer behind the formatter, the colouring and the search
// for the statement under the caret, so that the three always agree on where
// a literal, a quoted name or a comment begins and ends. It reads the text
// the way the connected back end does (SqlSyntax): '' literals everywhere;
// E'' literals with backslash escapes, $tag$ bodies and nested comments on
// PostgreSQL; brackets on SQL Server and SQLite; backquotes on SQLite and
// MySQL/MariaDB; backslash escapes, "" literals and # comments on
// MySQL/MariaDB. Any run but a -- or # comment may span lines; the state at
// a line's end says what is still open. Any thread.

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include "db/SqlDialect.h"

namespace sqllex {

// What is open where a piece of text starts.
enum class Mode : unsigned char {
  Normal,
  String,        // '...'
  EscapeString,  // E'...', backslash escapes
  QuotedName,    // "..." (a literal where double quotes make literals)
  BracketName,   // [...]
  BacktickName,  // `...`
  BlockComment,  // /* ... */, depth deep
  DollarString,  // $tag$ ... $tag$
};

struct State {
  Mode mode = Mode::Normal;
  int depth = 0;  // open /* of a block comment
  QString tag;    // tag of a dollar-quoted body, without its '$'s
  bool operator==(const State&) const = default;
};

inline size_t qHash(const State& state, size_t seed = 0) {
  return qHashMulti(seed, state.tag, int(state.mode), state.depth);
}

// How one back end reads SQL text.
struct SqlSyntax {
  bool brackets = true;             // [name]
  bool bracketDoubling = true;      // ]] inside [name] stands for ]
  bool backticks = true;            // `name`
  bool dollarQuotes = true;         // $tag$ ... $tag$
  bool escapeStrings = true;        // E'...'
  bool nestedComments = true;       // /* /* */ */
  bool backslashEscapes = false;    // \' inside '...' and "..."
  bool doubleQuotedStrings = false;  // "..." is a literal
  bool hashComments = false;        // # to the end of the line
  bool dashCommentNeedsSpace = false;  // -- starts a comment only before white space
};

// The reading of a dialect; Any recognises every quoting form, so that the
// most text is kept whole.
SqlSyntax SyntaxOf(kormdb::SqlDialect dialect);

enum class TokenKind {
  Other,  // white space and punctuation
  Word,
  Number,
  String,
  QuotedName,
  BracketName,
  LineComment,
  BlockComment,
};

struct Token {
  TokenKind kind;
  qsizetype start;
  qsizetype length;
};

// True for kinds whose text the formatter must leave exactly as it is.
inline bool IsProtected(TokenKind kind) {
  return kind != TokenKind::Other && kind != TokenKind::Word && kind != TokenKind::Number;
}

// The kind of the token that mode makes.
TokenKind KindOf(Mode mode, const SqlSyntax& syntax);

// A run that mode opens, starting at from inside it: returns the index after
// its end and sets state to Normal, or returns text.size() with state still
// open (a comment's depth and the body's tag kept up to date).
qsizetype CloseRun(QStringView text, qsizetype from, State& state, const SqlSyntax& syntax);

// What starts at i in normal text. For a quoted run or a block comment,
// opened is set to its state and the opener's length returned; a line
// comment returns its whole length with opened Normal and *lineComment set;
// anything else returns 0.
qsizetype OpenerAt(QStringView text, qsizetype i, const SqlSyntax& syntax, State& opened, bool* lineComment);

inline bool IsWordChar(QChar c, const SqlSyntax& syntax) {
  const char16_t u = c.unicode();
  if (u >= 0x80) return true;
  if (u == u'#') return !syntax.hashComments;
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' ||
         u == u'@' || u == u'$';
}

// True for the characters that may start a quoted run or a comment, so that
// OpenerAt is asked only there.
inline bool MayOpen(QChar c) {
  switch (c.unicode()) {
    case u'\'':
    case u'"':
    case u'[':
    case u'`':
    case u'/':
    case u'-':
    case u'#':
    case u'E':
    case u'e':
    case u'$':
      return true;
    default:
      return false;
  }
}

// Splits text, which starts in state, into tokens handed to sink(Token) in
// order; the tokens cover the text without gaps. Returns the state at its
// end (a line comment ends with the text).
template <typename Sink>
State Lex(QStringView text, State state, const SqlSyntax& syntax, Sink&& sink) {
  const qsizetype size = text.size();
  qsizetype i = 0;
  qsizetype runStart = 0;  // where the run that state opened began
  State opened;            // set by OpenerAt whenever it finds a run
  while (true) {
    if (state.mode != Mode::Normal) {
      const TokenKind kind = KindOf(state.mode, syntax);
      const qsizetype end = CloseRun(text, i, state, syntax);
      sink(Token{kind, runStart, end - runStart});
      i = end;
      if (state.mode != Mode::Normal) return state;
    }
    if (i >= size) return state;
    bool lineComment = false;
    const qsizetype opener = MayOpen(text[i]) ? OpenerAt(text, i, syntax, opened, &lineComment) : 0;
    if (lineComment) {
      sink(Token{TokenKind::LineComment, i, opener});
      i += opener;
      continue;
    }
    if (opener > 0) {
      runStart = i;
      i += opener;
      state = opened;
      continue;
    }
    const QChar c = text[i];
    if (IsWordChar(c, syntax)) {
      qsizetype end = i + 1;
      while (end < size && IsWordChar(text[end], syntax)) ++end;
      // A run that starts with a digit and holds only digits and an exponent,
      // then maybe a point and digits, is a number; 1abc stays a word.
      bool number = c.isDigit();
      for (qsizetype j = i; number && j < end; ++j) {
        const QChar d = text[j];
        number = d.isDigit() || ((d == u'e' || d == u'E') && j > i);
      }
      if (number && end < size && text[end] == u'.') {
        ++end;
        while (end < size && text[end].isDigit()) ++end;
      }
      sink(Token{number ? TokenKind::Number : TokenKind::Word, i, end - i});
      i = end;
      continue;
    }
    qsizetype end = i + 1;
    while (end < size && !IsWordChar(text[end], syntax) &&
           !(MayOpen(text[end]) && OpenerAt(text, end, syntax, opened, nullptr) != 0)) {
      ++end;
    }
    sink(Token{TokenKind::Other, i, end - i});
    i = end;
  }
}

}  // namespace sqllex
