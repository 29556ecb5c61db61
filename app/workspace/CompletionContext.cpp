#include "app/workspace/CompletionContext.h"

#include <initializer_list>
#include <vector>

#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QLatin1StringView>

#include "app/workspace/SqlFormatter.h"
#include "app/workspace/SqlLexer.h"

namespace {

// A token of the statement as the context search needs it: words, quoted
// names, literals and comments as the lexer gives them, punctuation one
// character at a time, white space left out.
struct Piece {
  sqllex::TokenKind kind;
  qsizetype start;
  qsizetype length;
  qsizetype end() const { return start + length; }
};

bool IsName(const Piece& piece) {
  return piece.kind == sqllex::TokenKind::Word || piece.kind == sqllex::TokenKind::QuotedName ||
         piece.kind == sqllex::TokenKind::BracketName;
}

bool IsWord(QStringView text, const Piece& piece, std::initializer_list<const char*> words) {
  if (piece.kind != sqllex::TokenKind::Word) return false;
  const QStringView word = text.mid(piece.start, piece.length);
  for (const char* candidate : words) {
    if (word.compare(QLatin1StringView(candidate), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

bool IsPunct(QStringView text, const Piece& piece, char16_t c) {
  return piece.kind == sqllex::TokenKind::Other && text[piece.start] == c;
}

// Words after which a table name comes.
constexpr std::initializer_list<const char*> kTableWords = {"FROM", "JOIN", "UPDATE", "INTO"};
// Words that end a FROM list or cannot be an alias.
constexpr std::initializer_list<const char*> kClauseWords = {
    "ON",     "WHERE",  "JOIN",   "INNER",  "LEFT",   "RIGHT",     "FULL",      "OUTER",  "CROSS",
    "NATURAL", "GROUP", "ORDER",  "HAVING", "SET",    "USING",     "UNION",     "EXCEPT", "INTERSECT",
    "LIMIT",  "OFFSET", "WINDOW", "VALUES", "SELECT", "WITH",      "FOR",       "RETURNING",
    "OUTPUT", "WHEN",   "AND",    "OR",     "FROM",   "UPDATE",    "INTO",      "DELETE", "INSERT",
    "TABLESAMPLE", "STRAIGHT_JOIN", "APPLY", "PIVOT", "UNPIVOT", "FETCH"};

// The name a word or quoted name stands for: quotes taken off, doubled
// closing quotes made single.
QString Unquote(QStringView token) {
  if (token.isEmpty()) return QString();
  const QChar open = token[0];
  QChar close;
  if (open == u'"') {
    close = u'"';
  } else if (open == u'[') {
    close = u']';
  } else if (open == u'`') {
    close = u'`';
  } else {
    return token.toString();
  }
  QStringView inner = token.mid(1);
  if (!inner.isEmpty() && inner.back() == close) inner.chop(1);
  QString name = inner.toString();
  name.replace(QString(2, close), QString(close));
  return name;
}

bool IsQuoted(QStringView token) {
  return !token.isEmpty() && (token[0] == u'"' || token[0] == u'[' || token[0] == u'`');
}

// Reads the statement's pieces; final is the lexer's state at its end.
std::vector<Piece> Pieces(QStringView text, kormdb::SqlDialect dialect, sqllex::State& final) {
  std::vector<Piece> pieces;
  final = sqllex::Lex(text, sqllex::State(), sqllex::SyntaxOf(dialect), [&](const sqllex::Token& token) {
    if (token.kind != sqllex::TokenKind::Other) {
      pieces.push_back({token.kind, token.start, token.length});
      return;
    }
    for (qsizetype i = token.start; i < token.start + token.length; ++i) {
      if (!text[i].isSpace()) pieces.push_back({sqllex::TokenKind::Other, i, 1});
    }
  });
  return pieces;
}

bool IsCommentOrLiteral(sqllex::TokenKind kind) {
  return kind == sqllex::TokenKind::String || kind == sqllex::TokenKind::LineComment ||
         kind == sqllex::TokenKind::BlockComment;
}

// The table of a FROM, JOIN or UPDATE item starting at i: the last part of
// a dotted name. Sets i past it; empty when no name starts there.
QString ItemTable(QStringView text, const std::vector<Piece>& pieces, std::size_t& i) {
  if (i >= pieces.size() || !IsName(pieces[i]) || IsWord(text, pieces[i], kClauseWords)) return QString();
  QString table = Unquote(text.mid(pieces[i].start, pieces[i].length));
  ++i;
  while (i + 1 < pieces.size() && IsPunct(text, pieces[i], u'.') && IsName(pieces[i + 1])) {
    table = Unquote(text.mid(pieces[i + 1].start, pieces[i + 1].length));
    i += 2;
  }
  return table;
}

// Every alias of the statement and the table it stands for (keys folded
// to lower case); the tables themselves count as their own aliases.
QHash<QString, QString> Aliases(QStringView text, const std::vector<Piece>& pieces) {
  QHash<QString, QString> aliases;
  bool inFromList = false;
  int depth = 0;
  int fromDepth = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& piece = pieces[i];
    if (IsPunct(text, piece, u'(')) {
      ++depth;
      continue;
    }
    if (IsPunct(text, piece, u')')) {
      --depth;
      if (depth < fromDepth) inFromList = false;
      continue;
    }
    const bool listComma = inFromList && depth == fromDepth && IsPunct(text, piece, u',');
    if (!IsWord(text, piece, kTableWords) && !listComma) {
      if (IsWord(text, piece, kClauseWords) && !IsWord(text, piece, {"JOIN"})) inFromList = false;
      continue;
    }
    inFromList = IsWord(text, piece, {"FROM"}) || (listComma && inFromList);
    fromDepth = depth;
    std::size_t next = i + 1;
    const QString table = ItemTable(text, pieces, next);
    if (table.isEmpty()) continue;
    aliases.insert(table.toLower(), table);
    if (next < pieces.size() && IsWord(text, pieces[next], {"AS"})) ++next;
    if (next < pieces.size() && IsName(pieces[next]) && !IsWord(text, pieces[next], kClauseWords)) {
      aliases.insert(Unquote(text.mid(pieces[next].start, pieces[next].length)).toLower(), table);
    }
    i = next - 1;
  }
  return aliases;
}

// True when the comma at index comma separates the items of a FROM list.
bool CommaInFromList(QStringView text, const std::vector<Piece>& pieces, std::size_t comma) {
  int depth = 0;
  for (std::size_t i = comma; i-- > 0;) {
    if (IsPunct(text, pieces[i], u')')) ++depth;
    if (IsPunct(text, pieces[i], u'(')) {
      if (depth == 0) return false;
      --depth;
    }
    if (depth == 0 && IsWord(text, pieces[i], kClauseWords)) return IsWord(text, pieces[i], {"FROM"});
  }
  return false;
}

}  // namespace

QString CompletionMatchText(const QString& word) { return IsQuoted(word) ? word.mid(1) : word; }

CompletionContext FindCompletionContext(const QString& text, qsizetype caret, kormdb::SqlDialect dialect) {
  CompletionContext context;
  context.wordStart = caret;
  const TextRange range = StatementAt(text, caret, dialect);
  const qsizetype start = std::min(range.start, caret);
  const QStringView statement = QStringView(text).mid(start, std::max(range.end, caret) - start);
  const qsizetype at = caret - start;
  sqllex::State final;
  const std::vector<Piece> pieces = Pieces(statement, dialect, final);

  // The piece the caret is in or right after.
  std::size_t before = 0;  // pieces that end before the word being typed
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& piece = pieces[i];
    if (piece.start >= at) break;
    if (piece.end() < at) {
      before = i + 1;
      continue;
    }
    const bool open = i + 1 == pieces.size() && final.mode != sqllex::Mode::Normal;
    if (IsCommentOrLiteral(piece.kind)) {
      const bool onCommentLine =
          piece.kind == sqllex::TokenKind::LineComment && statement[piece.end() - 1] != u'\n';
      if (piece.end() > at || open || onCommentLine) {
        context.kind = CompletionContext::Kind::Nothing;
        return context;
      }
      before = i + 1;
    } else if (IsName(piece)) {
      context.wordStart = start + piece.start;
      context.word = statement.mid(piece.start, at - piece.start).toString();
    } else {
      before = i + 1;
    }
    break;
  }

  // Comments do not count from here on.
  std::vector<Piece> code;
  code.reserve(pieces.size());
  std::size_t codeBefore = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].kind == sqllex::TokenKind::LineComment || pieces[i].kind == sqllex::TokenKind::BlockComment) continue;
    code.push_back(pieces[i]);
    if (i < before) codeBefore = code.size();
  }
  before = codeBefore;
  if (before == 0) return context;
  const Piece& previous = code[before - 1];
  if (IsPunct(statement, previous, u'.') && before >= 2 && IsName(code[before - 2])) {
    const Piece& qualifier = code[before - 2];
    const QStringView name = statement.mid(qualifier.start, qualifier.length);
    const QHash<QString, QString> aliases = Aliases(statement, code);
    context.kind = CompletionContext::Kind::Columns;
    const QString unquoted = Unquote(name);
    context.table = aliases.value(unquoted.toLower(), unquoted);
    return context;
  }
  if (IsWord(statement, previous, kTableWords) ||
      (IsPunct(statement, previous, u',') && CommaInFromList(statement, code, before - 1))) {
    context.kind = CompletionContext::Kind::Tables;
  }
  return context;
}

CompletionContext FindCompletionContext(const QTextDocument& document, int caret, kormdb::SqlDialect dialect) {
  // Whole lines around the caret, so that a key costs the same in a large text.
  constexpr int kAround = 32 * 1024;
  QTextBlock first = document.findBlock(caret);
  QTextBlock last = first;
  while (first.previous().isValid() && caret - first.position() < kAround) first = first.previous();
  while (last.next().isValid() && last.position() + last.length() - caret < kAround) last = last.next();
  QString text;
  for (QTextBlock block = first; block.isValid(); block = block.next()) {
    text += block.text();
    if (block == last) break;
    text += QLatin1Char('\n');
  }
  CompletionContext context = FindCompletionContext(text, caret - first.position(), dialect);
  context.wordStart += first.position();
  return context;
}
