#include "app/workspace/SqlFormatter.h"

#include <vector>

#include "app/workspace/SqlLexer.h"
#include "app/workspace/StatementBlocks.h"

namespace {

// The keywords that start a new line, in the order they are applied.
constexpr const char16_t* kLineKeywords[] = {
    u" OR ",        u" AND ",        u" FROM ",        u" WHERE ",       u" ORDER BY ",
    u" GROUP BY ",  u" LEFT JOIN ",  u" RIGHT JOIN ",  u" INNER JOIN ",
};

bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// True when only spaces and tabs stand between from and the line's end.
bool AtLineEnd(QStringView text, qsizetype from) {
  while (from < text.size() && (text[from] == u' ' || text[from] == u'\t')) ++from;
  return from < text.size() && text[from] == u'\n';
}

// Formats one stretch of plain text (no literal, name or comment in it)
// onto out; text is the whole text, for what follows the stretch.
void FormatPlain(QStringView text, qsizetype start, qsizetype end, QString& out) {
  const qsizetype runStart = out.size();
  const QStringView stretch = text.sliced(start, end - start);
  qsizetype from = 0;
  for (qsizetype comma = stretch.indexOf(u','); comma >= 0; comma = stretch.indexOf(u',', from)) {
    out += stretch.sliced(from, comma + 1 - from);
    // A comma already at a line's end gets no second break, so a formatted
    // text formats to itself.
    if (!AtLineEnd(text, start + comma + 1)) out += u'\n';
    from = comma + 1;
  }
  out += stretch.sliced(from);
  for (const char16_t* keyword : kLineKeywords) {
    const QStringView find(keyword);
    for (qsizetype at = out.indexOf(find, runStart); at >= 0; at = out.indexOf(find, at + find.size() - 1)) {
      // A keyword that already starts a line (after one space) stays. The
      // next search starts on the keyword's own trailing space, so that in
      // " OR OR " both are broken at once and a second run finds nothing.
      if (at == 0 || out[at - 1] != u'\n') out[at] = u'\n';
    }
  }
}

}  // namespace

QString FormatSql(const QString& text, kormdb::SqlDialect dialect) {
  const sqllex::SqlSyntax syntax = sqllex::SyntaxOf(dialect);
  const QStringView view(text);
  QString out;
  out.reserve(text.size() + text.size() / 8);
  // The plain text between two protected tokens is formatted as a whole, so
  // that a keyword of several words (" ORDER BY ") is still found.
  qsizetype plainStart = 0;
  sqllex::Lex(view, sqllex::State(), syntax, [&](const sqllex::Token& token) {
    if (!sqllex::IsProtected(token.kind)) return;
    FormatPlain(view, plainStart, token.start, out);
    out += view.mid(token.start, token.length);
    plainStart = token.start + token.length;
  });
  FormatPlain(view, plainStart, text.size(), out);
  return out;
}

TextRange StatementAt(const QString& text, qsizetype position, kormdb::SqlDialect dialect) {
  // Statement boundaries: the index of each ';' (excluded from both sides)
  // and each blank line, as [end of one, start of the next).
  struct Boundary {
    qsizetype end;
    qsizetype next;
  };
  std::vector<Boundary> boundaries;
  const QStringView view(text);
  StatementBlocks blocks(dialect);
  sqllex::Lex(view, sqllex::State(), sqllex::SyntaxOf(dialect), [&](const sqllex::Token& token) {
    if (token.kind == sqllex::TokenKind::Word) {
      blocks.Word(view.mid(token.start, token.length));
      return;
    }
    if (token.kind != sqllex::TokenKind::Other) return;
    const qsizetype stop = token.start + token.length;
    for (qsizetype i = token.start; i < stop; ++i) {
      if (text[i] == u';') {
        blocks.Semicolon();
        if (blocks.EndsAtSemicolon()) {
          boundaries.push_back({i, i + 1});
          blocks.Reset();
        }
      } else if (text[i] == u'\n') {
        qsizetype j = i + 1;
        while (j < stop && IsBlank(text[j]) && text[j] != u'\n') ++j;
        if (j < stop && text[j] == u'\n' && blocks.EndsAtBlankLine()) {
          boundaries.push_back({i, j + 1});
          blocks.Reset();
        }
      }
    }
  });
  qsizetype start = 0;
  qsizetype end = text.size();
  for (const Boundary& b : boundaries) {
    // Right after a ';' still counts as the statement it ends.
    const bool afterSemicolon = b.next == b.end + 1 && text[b.end] == u';';
    // On a blank line itself the caret is in no statement.
    if (!afterSemicolon && position > b.end && position < b.next) return {position, position};
    if (position < b.next || (afterSemicolon && position == b.next)) {
      end = b.end;
      break;
    }
    start = b.next;
  }
  while (start < end && IsBlank(text[start])) ++start;
  while (end > start && IsBlank(text[end - 1])) --end;
  return {start, end};
}

std::vector<TextCut> FormatCuts(QStringView text, QStringView formatted, qsizetype piece) {
  std::vector<TextCut> cuts;
  qsizetype i = 0;
  qsizetype j = 0;
  qsizetype last = 0;
  while (i < text.size() && j < formatted.size()) {
    if (formatted[j] == u'\n' && text[i] != u'\n') {
      // A line break put in before text[i], or one in place of a space.
      const bool added = j + 1 < formatted.size() && formatted[j + 1] == text[i];
      if (!added && text[i] != u' ') break;
      if (!added) ++i;
      ++j;
      continue;
    }
    if (text[i] != formatted[j]) break;
    const bool lineEnd = text[i] == u'\n';
    ++i;
    ++j;
    if (lineEnd && i - last >= piece) {
      cuts.push_back({i, j, false});
      last = i;
    }
  }
  // Past a difference the rest is one piece.
  if (cuts.empty() || cuts.back().from != text.size() || cuts.back().to != formatted.size()) {
    cuts.push_back({text.size(), formatted.size(), false});
  }
  return cuts;
}
