/*
 * Implements the lexer steps that the header's Lex template drives: the quoting forms each dialect
 * reads, the token kind of an open run, the closing of a run and the recognition of an opener. Lex
 * asks OpenerAt only at a token's start where MayOpen allows it, stores the returned State and
 * then calls CloseRun from the index after the opener. CloseRun either resets the state to Normal
 * or returns text.size() with the comment depth or dollar tag still set, so the next piece of text
 * can be lexed from that state. All quote-like runs share CloseQuoted, and only block comments and
 * dollar bodies have their own scans.
 */
#include "app/workspace/SqlLexer.h"

namespace sqllex {

namespace {

// Only the MySQL "-- " rule uses this, and it accepts only the six ASCII blanks, not other Unicode
// spaces.
bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v'; }

// A dollar-quote tag is an identifier without '$': letters, '_' and
// non-ASCII, and digits after the first character.
bool IsTagChar(QChar c, bool first) {
  // For example, "$a1$" has the tag "a1", while "$1$" is no opener because a digit cannot come
  // first, so the '$' is read as a word character instead.
  return c.isLetter() || c == u'_' || c.unicode() >= 0x80 || (!first && c.isDigit());
}

// The end of a run closed by close, which doubles itself to escape and, with
// backslash, is also escaped by a backslash.
qsizetype CloseQuoted(QStringView text, qsizetype from, char16_t close, bool doubling, bool backslash,
                      bool& closed) {
  // Only the given text is scanned, so a close on its last character ends the run even if the next
  // piece begins with the same character.
  const qsizetype size = text.size();
  qsizetype j = from;
  while (j < size) {
    const QChar c = text[j];
    if (backslash && c == u'\\') {
      // A backslash skips the next character as well; a backslash as the last character moves j
      // past size, and the run is reported as unclosed.
      j += 2;
      continue;
    }
    if (c == close) {
      // For example, in it''s' the pair '' is skipped, and the lone ' at index 5 closes the run,
      // giving 6.
      if (doubling && j + 1 < size && text[j + 1] == close) {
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
}

}  // namespace

// Every case starts from SqlSyntax's defaults and only turns flags off or on, so Any keeps every
// quoting form.
SqlSyntax SyntaxOf(kormdb::SqlDialect dialect) {
  SqlSyntax syntax;
  switch (dialect) {
    case kormdb::SqlDialect::Any:
      break;
    case kormdb::SqlDialect::SqlServer:
      syntax.backticks = false;
      syntax.dollarQuotes = false;
      syntax.escapeStrings = false;
      break;
    case kormdb::SqlDialect::PostgreSql:
      // '[' is an array subscript.
      syntax.brackets = false;
      syntax.backticks = false;
      break;
    case kormdb::SqlDialect::Sqlite:
      // SQLite keeps [name] and `name`, but the first ']' ends a bracket name.
      syntax.bracketDoubling = false;
      syntax.dollarQuotes = false;
      syntax.escapeStrings = false;
      syntax.nestedComments = false;
      break;
    case kormdb::SqlDialect::MySql:
      syntax.brackets = false;
      syntax.dollarQuotes = false;
      syntax.escapeStrings = false;
      syntax.nestedComments = false;
      syntax.backslashEscapes = true;
      syntax.doubleQuotedStrings = true;
      syntax.hashComments = true;
      syntax.dashCommentNeedsSpace = true;
      break;
  }
  return syntax;
}

// Under doubleQuotedStrings a "..." run is reported as a String, so it is coloured and protected
// as a literal.
TokenKind KindOf(Mode mode, const SqlSyntax& syntax) {
  switch (mode) {
    case Mode::String:
    case Mode::EscapeString:
    case Mode::DollarString:
      return TokenKind::String;
    case Mode::QuotedName:
      return syntax.doubleQuotedStrings ? TokenKind::String : TokenKind::QuotedName;
    case Mode::BacktickName:
      return TokenKind::QuotedName;
    case Mode::BracketName:
      return TokenKind::BracketName;
    case Mode::BlockComment:
      return TokenKind::BlockComment;
    case Mode::Normal:
      break;
  }
  return TokenKind::Other;
}

qsizetype CloseRun(QStringView text, qsizetype from, State& state, const SqlSyntax& syntax) {
  const qsizetype size = text.size();
  bool closed = false;
  qsizetype end = size;
  switch (state.mode) {
    case Mode::Normal:
      // Nothing is open, so nothing is consumed.
      return from;
    case Mode::String:
      end = CloseQuoted(text, from, u'\'', true, syntax.backslashEscapes, closed);
      break;
    case Mode::EscapeString:
      end = CloseQuoted(text, from, u'\'', true, true, closed);
      break;
    case Mode::QuotedName:
      // Backslashes escape inside "..." only where it is a literal, which means MySQL.
      end = CloseQuoted(text, from, u'"', true, syntax.backslashEscapes && syntax.doubleQuotedStrings, closed);
      break;
    case Mode::BracketName:
      end = CloseQuoted(text, from, u']', syntax.bracketDoubling, false, closed);
      break;
    case Mode::BacktickName:
      end = CloseQuoted(text, from, u'`', true, false, closed);
      break;
    case Mode::BlockComment: {
      qsizetype j = from;
      while (j + 1 < size) {
        if (text[j] == u'*' && text[j + 1] == u'/') {
          j += 2;
          if (--state.depth == 0) {
            closed = true;
            break;
          }
        } else if (syntax.nestedComments && text[j] == u'/' && text[j + 1] == u'*') {
          j += 2;
          ++state.depth;
        } else {
          ++j;
        }
      }
      // An unclosed comment keeps its depth in state for the next piece.
      end = closed ? j : size;
      break;
    }
    case Mode::DollarString: {
      const QString closer = u'$' + state.tag + u'$';
      // The search is exact and case-sensitive; an empty tag looks for "$$".
      const qsizetype found = text.indexOf(closer, from);
      closed = found >= 0;
      end = closed ? found + closer.size() : size;
      break;
    }
  }
  // Resetting the state clears the depth and tag, so a closed state compares equal to State() and
  // hashes the same.
  if (closed) state = State();
  return end;
}

qsizetype OpenerAt(QStringView text, qsizetype i, const SqlSyntax& syntax, State& opened, bool* lineComment) {
  const qsizetype size = text.size();
  const QChar c = text[i];
  // Past the end next is a null QChar, which matches no opener.
  const QChar next = i + 1 < size ? text[i + 1] : QChar();
  auto open = [&](Mode mode, qsizetype length) {
    opened = State{mode, mode == Mode::BlockComment ? 1 : 0, {}};
    return length;
  };
  auto toLineEnd = [&] {
    if (lineComment != nullptr) *lineComment = true;
    const qsizetype end = text.indexOf(u'\n', i);
    // The length stops before the '\n', which is left for the following token; with no newline the
    // comment runs to the end of the text.
    return (end < 0 ? size : end) - i;
  };
  switch (c.unicode()) {
    case u'\'':
      return open(Mode::String, 1);
    case u'"':
      return open(Mode::QuotedName, 1);
    case u'[':
      return syntax.brackets ? open(Mode::BracketName, 1) : 0;
    case u'`':
      return syntax.backticks ? open(Mode::BacktickName, 1) : 0;
    case u'/':
      return next == u'*' ? open(Mode::BlockComment, 2) : 0;
    case u'-':
      if (next != u'-') return 0;
      // For example, in MySQL "--1" is not a comment, while "--" as the last two characters is
      // one.
      if (syntax.dashCommentNeedsSpace && i + 2 < size && !IsBlank(text[i + 2])) return 0;
      return toLineEnd();
    case u'#':
      return syntax.hashComments ? toLineEnd() : 0;
    case u'E':
    case u'e':
      // Lex asks only at a token's start, so an 'e' inside a word never opens; "E'" and "e'" give
      // an opener of length 2.
      return syntax.escapeStrings && next == u'\'' ? open(Mode::EscapeString, 2) : 0;
    case u'$': {
      if (!syntax.dollarQuotes) return 0;
      qsizetype j = i + 1;
      while (j < size && IsTagChar(text[j], j == i + 1)) ++j;
      if (j >= size || text[j] != u'$') return 0;
      opened = State{Mode::DollarString, 0, text.mid(i + 1, j - i - 1).toString()};
      // For "$ab$", j stops on the second '$', so the tag is "ab" and the opener length is 4.
      return j + 1 - i;
    }
    default:
      return 0;
  }
}

}  // namespace sqllex
