#pragma once
// The one small SQL lexer behind the formatter, the colouring and the search
// for the statement under the caret, so that the three always agree on where
// a literal, a quoted name or a comment begins and ends. It knows
// single-quoted literals ('it''s'), double-quoted and bracketed names ("a""b",
// [a]]b]), -- comments to the end of the line and /* */ comments; all may run
// over several lines except the -- comment. Any thread.

#include <QStringView>

namespace sqllex {

// Where a piece of text starts: what is still open from the text before it.
enum State : int {
  kNormal = 0,
  kInString = 1,
  kInQuotedName = 2,
  kInBracketName = 3,
  kInBlockComment = 4,
};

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

inline bool IsWordChar(QChar c) {
  return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$' || c.unicode() >= 0x80;
}

// Splits text, which starts in state, into tokens handed to sink(Token) in
// order; the tokens cover the text without gaps. Returns the state at its end
// (a -- comment ends with the text).
template <typename Sink>
State Lex(QStringView text, State state, Sink&& sink) {
  const qsizetype size = text.size();
  qsizetype i = 0;
  // Finds the end of a quoted run whose closing character is close and which
  // doubles it to escape; returns the index after it, or size when still open.
  auto closeQuoted = [&](qsizetype from, char16_t close, bool& closed) {
    qsizetype j = from;
    while (j < size) {
      if (text[j] == close) {
        if (j + 1 < size && text[j + 1] == close) {
          j += 2;
          continue;
        }
        closed = true;
        return j + 1;
      }
      ++j;
    }
    closed = false;
    return size;
  };
  auto continueOpen = [&](qsizetype from, State open, TokenKind kind) -> State {
    bool closed = false;
    qsizetype end = 0;
    if (open == kInBlockComment) {
      const qsizetype found = text.indexOf(u"*/", from);
      closed = found >= 0;
      end = closed ? found + 2 : size;
    } else {
      const char16_t close = open == kInString ? u'\'' : open == kInQuotedName ? u'"' : u']';
      end = closeQuoted(from, close, closed);
    }
    sink(Token{kind, i, end - i});
    i = end;
    return closed ? kNormal : open;
  };
  auto kindOf = [](State open) {
    switch (open) {
      case kInString:
        return TokenKind::String;
      case kInQuotedName:
        return TokenKind::QuotedName;
      case kInBracketName:
        return TokenKind::BracketName;
      default:
        return TokenKind::BlockComment;
    }
  };

  if (state != kNormal) {
    state = continueOpen(0, state, kindOf(state));
    if (state != kNormal) return state;
  }
  while (i < size) {
    const QChar c = text[i];
    const QChar next = i + 1 < size ? text[i + 1] : QChar();
    if (c == u'\'' || c == u'"' || c == u'[') {
      const State open = c == u'\'' ? kInString : c == u'"' ? kInQuotedName : kInBracketName;
      state = continueOpen(i + 1, open, kindOf(open));
      if (state != kNormal) return state;
    } else if (c == u'/' && next == u'*') {
      state = continueOpen(i + 2, kInBlockComment, TokenKind::BlockComment);
      if (state != kNormal) return state;
    } else if (c == u'-' && next == u'-') {
      qsizetype end = text.indexOf(u'\n', i);
      if (end < 0) end = size;
      sink(Token{TokenKind::LineComment, i, end - i});
      i = end;
    } else if (IsWordChar(c)) {
      qsizetype end = i + 1;
      while (end < size && IsWordChar(text[end])) ++end;
      // A run that starts with a digit and holds only digits, one point and
      // an exponent is a number; 1abc stays a word.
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
    } else {
      qsizetype end = i + 1;
      while (end < size) {
        const QChar d = text[end];
        const QChar after = end + 1 < size ? text[end + 1] : QChar();
        if (d == u'\'' || d == u'"' || d == u'[' || IsWordChar(d) || (d == u'/' && after == u'*') ||
            (d == u'-' && after == u'-')) {
          break;
        }
        ++end;
      }
      sink(Token{TokenKind::Other, i, end - i});
      i = end;
    }
  }
  return kNormal;
}

}  // namespace sqllex
