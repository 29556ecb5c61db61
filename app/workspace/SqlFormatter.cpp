#include "app/workspace/SqlFormatter.h"

#include <vector>

#include "app/workspace/SqlLexer.h"

namespace {

struct Replacement {
  const char16_t* find;
  const char16_t* replace;
};

// Applied in this order, each to every occurrence.
constexpr Replacement kReplacements[] = {
    {u",", u",\n"},
    {u" OR ", u"\nOR "},
    {u" AND ", u"\nAND "},
    {u" FROM ", u"\nFROM "},
    {u" WHERE ", u"\nWHERE "},
    {u" ORDER BY ", u"\nORDER BY "},
    {u" GROUP BY ", u"\nGROUP BY "},
    {u" LEFT JOIN ", u"\nLEFT JOIN "},
    {u" RIGHT JOIN ", u"\nRIGHT JOIN "},
    {u" INNER JOIN ", u"\nINNER JOIN "},
};

bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

}  // namespace

QString FormatSql(const QString& text) {
  QString out;
  out.reserve(text.size() + text.size() / 8);
  // A run of text between protected tokens is formatted as a whole, so that
  // a pattern spanning several plain tokens (" ORDER BY ") is still found.
  qsizetype runStart = 0;
  auto flush = [&](qsizetype runEnd) {
    if (runEnd <= runStart) return;
    QString run = text.mid(runStart, runEnd - runStart);
    for (const Replacement& r : kReplacements) {
      if (run.contains(QStringView(r.find))) run.replace(QString::fromUtf16(r.find), QString::fromUtf16(r.replace));
    }
    out += run;
  };
  sqllex::Lex(QStringView(text), sqllex::kNormal, [&](const sqllex::Token& token) {
    if (!sqllex::IsProtected(token.kind)) return;
    flush(token.start);
    out += QStringView(text).mid(token.start, token.length);
    runStart = token.start + token.length;
  });
  flush(text.size());
  return out;
}

TextRange StatementAt(const QString& text, qsizetype position) {
  // Statement boundaries: the index of each ';' (excluded from both sides)
  // and each blank line, as [end of one, start of the next).
  struct Boundary {
    qsizetype end;
    qsizetype next;
  };
  std::vector<Boundary> boundaries;
  const QStringView view(text);
  sqllex::Lex(view, sqllex::kNormal, [&](const sqllex::Token& token) {
    if (token.kind != sqllex::TokenKind::Other) return;
    const qsizetype stop = token.start + token.length;
    for (qsizetype i = token.start; i < stop; ++i) {
      if (text[i] == u';') {
        boundaries.push_back({i, i + 1});
      } else if (text[i] == u'\n') {
        qsizetype j = i + 1;
        while (j < stop && IsBlank(text[j]) && text[j] != u'\n') ++j;
        if (j < stop && text[j] == u'\n') boundaries.push_back({i, j + 1});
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
