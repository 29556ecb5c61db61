// The SQL text helpers shared by the editor: the formatter, the statement at
// the caret, the lexer's states across lines, and the template table.

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/workspace/SqlFormatter.h"
#include "app/workspace/SqlLexer.h"
#include "app/workspace/SqlTemplates.h"

namespace {

std::string Format(const char* text) { return FormatSql(QString::fromUtf8(text)).toStdString(); }

TEST(FormatSql, BreaksTheListedKeywordsAndCommas) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"SELECT a, b FROM t WHERE x = 1 AND y = 2", "SELECT a,\n b\nFROM t\nWHERE x = 1\nAND y = 2"},
      {"SELECT a FROM t ORDER BY a GROUP BY b", "SELECT a\nFROM t\nORDER BY a\nGROUP BY b"},
      {"a LEFT JOIN b RIGHT JOIN c INNER JOIN d OR e", "a\nLEFT JOIN b\nRIGHT JOIN c\nINNER JOIN d\nOR e"},
      // Lower case and a keyword without a space on both sides stay.
      {"select a from t where x = 1 and y = 2", "select a from t where x = 1 and y = 2"},
      {"SELECT a FROM\tt", "SELECT a FROM\tt"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.in), c.out) << c.in;
}

TEST(FormatSql, ASecondRunChangesNothing) {
  const char* texts[] = {
      "SELECT a, b FROM t WHERE x = 1 AND y = 2",
      // The trailing space of one keyword is the leading space of the next.
      " OR OR a",
      "x AND AND OR OR y FROM FROM z",
      // A comma before a keyword, one at a line's end, one before a comment.
      "SELECT a, OR b,\n c, -- note\n d,",
      "a ORDER BY ORDER BY b",
  };
  for (const char* text : texts) {
    const std::string once = Format(text);
    EXPECT_EQ(FormatSql(QString::fromStdString(once)).toStdString(), once) << text;
  }
  EXPECT_EQ(Format("SELECT a, b FROM t WHERE x = 1 AND y = 2"), "SELECT a,\n b\nFROM t\nWHERE x = 1\nAND y = 2");
  EXPECT_EQ(Format(" OR OR a"), "\nOR\nOR a");
}

TEST(FormatSql, LeavesLiteralsNamesAndCommentsUntouched) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"WHERE a = 'x, y' AND b = 1", "WHERE a = 'x, y'\nAND b = 1"},
      {"SELECT 'it''s, a FROM b', c", "SELECT 'it''s, a FROM b',\n c"},
      {"SELECT \"a, b\", [c, d], [e]]f, g] FROM t", "SELECT \"a, b\",\n [c, d],\n [e]]f, g]\nFROM t"},
      {"SELECT a -- x, y FROM z\n, b", "SELECT a -- x, y FROM z\n,\n b"},
      {"SELECT /* a, b\n AND c */ d, e", "SELECT /* a, b\n AND c */ d,\n e"},
      // A literal left open runs to the end and is kept as it is.
      {"SELECT a, 'b, c", "SELECT a,\n 'b, c"},
      {"x = 'a' AND 'b, c' OR [d, e]", "x = 'a'\nAND 'b, c'\nOR [d, e]"},
      {"SELECT '日本, 語' FROM t", "SELECT '日本, 語'\nFROM t"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.in), c.out) << c.in;
}

TEST(StatementAt, FindsTheStatementAroundTheCaret) {
  const QString text = QString::fromUtf8(
      "SELECT 1;\n"             // 0..9
      "SELECT ';' FROM t;\n"    // 10..28, the ';' inside the literal does not end it
      "SELECT 3\n"              // 29..37
      "\n"                      // 38: blank line
      "SELECT 4 -- ; no end\n"  // 39..59
      "  FROM u");              // 60..
  struct Case {
    qsizetype caret;
    const char* statement;
  } cases[] = {
      {0, "SELECT 1"},
      {9, "SELECT 1"},  // right after the ';'
      {12, "SELECT ';' FROM t"},
      {30, "SELECT 3"},
      {38, ""},  // on the blank line
      {41, "SELECT 4 -- ; no end\n  FROM u"},
      {text.size(), "SELECT 4 -- ; no end\n  FROM u"},
  };
  for (const Case& c : cases) {
    const TextRange range = StatementAt(text, c.caret);
    EXPECT_EQ(text.mid(range.start, range.end - range.start).toStdString(), c.statement) << "caret " << c.caret;
  }
}

TEST(SqlLexer, CarriesOpenLiteralsAndCommentsIntoTheNextLine) {
  using kormdb::SqlDialect;
  using sqllex::Mode;
  using sqllex::State;
  auto Open = [](Mode mode, int depth = 0, const char* tag = "") { return State{mode, depth, QString::fromUtf8(tag)}; };
  struct Case {
    SqlDialect dialect;
    const char* line;
    State start;
    State end;
  } cases[] = {
      {SqlDialect::Any, "SELECT 'abc", State(), Open(Mode::String)},
      {SqlDialect::Any, "def' FROM t", Open(Mode::String), State()},
      {SqlDialect::Any, "a /* open", State(), Open(Mode::BlockComment, 1)},
      {SqlDialect::Any, "still */ b", Open(Mode::BlockComment, 1), State()},
      {SqlDialect::Any, "[name", State(), Open(Mode::BracketName)},
      {SqlDialect::Any, "\"quoted\"\"", State(), Open(Mode::QuotedName)},
      {SqlDialect::Any, "-- 'not a literal", State(), State()},
      {SqlDialect::Any, "'it''s' x", State(), State()},
      // Nested comments keep their depth; SQLite's and MySQL's do not nest.
      {SqlDialect::PostgreSql, "/* a /* b */ ' c", State(), Open(Mode::BlockComment, 1)},
      {SqlDialect::PostgreSql, "*/ */ x /* /*", Open(Mode::BlockComment, 2), Open(Mode::BlockComment, 2)},
      {SqlDialect::Sqlite, "/* a /* b */ ' c", State(), Open(Mode::String)},
      {SqlDialect::MySql, "/* a /* b */ x", State(), State()},
      // A dollar-quoted body ends only at its own tag.
      {SqlDialect::PostgreSql, "AS $fn$ BEGIN $$ 'x", State(), Open(Mode::DollarString, 0, "fn")},
      {SqlDialect::PostgreSql, "END; $$ $fn$ LANGUAGE 'x", Open(Mode::DollarString, 0, "fn"), Open(Mode::String)},
      {SqlDialect::PostgreSql, "SELECT $1, a$b$ FROM t", State(), State()},
      {SqlDialect::SqlServer, "SELECT $$ 'x", State(), Open(Mode::String)},
      // Backslash escapes: E'' on PostgreSQL, every literal on MySQL.
      {SqlDialect::PostgreSql, "E'it\\'s", State(), Open(Mode::EscapeString)},
      {SqlDialect::PostgreSql, "'C:\\' x", State(), State()},
      {SqlDialect::MySql, "'it\\'s", State(), Open(Mode::String)},
      {SqlDialect::MySql, "\"a\\\"", State(), Open(Mode::QuotedName)},
      // Where '[' is a subscript and ` is no quote.
      {SqlDialect::PostgreSql, "a[1] `x", State(), State()},
      {SqlDialect::MySql, "`a`` b", State(), Open(Mode::BacktickName)},
      {SqlDialect::SqlServer, "`a b", State(), State()},
      // SQLite's brackets have no escape; SQL Server doubles ]].
      {SqlDialect::Sqlite, "[a]] b", State(), State()},
      {SqlDialect::SqlServer, "[a]] b", State(), Open(Mode::BracketName)},
      // # starts a comment on MySQL only; -- there needs a space after it.
      {SqlDialect::MySql, "x # it's", State(), State()},
      {SqlDialect::SqlServer, "#temp '", State(), Open(Mode::String)},
      {SqlDialect::MySql, "1--1 'a", State(), Open(Mode::String)},
  };
  for (const Case& c : cases) {
    const QString line = QString::fromUtf8(c.line);
    qsizetype covered = 0;
    const State end =
        sqllex::Lex(QStringView(line), c.start, sqllex::SyntaxOf(c.dialect), [&](const sqllex::Token& token) {
          EXPECT_EQ(token.start, covered) << c.line;
          covered += token.length;
        });
    EXPECT_TRUE(end == c.end) << c.line << ": mode " << int(end.mode) << " depth " << end.depth << " tag "
                              << end.tag.toStdString();
    EXPECT_EQ(covered, line.size()) << c.line;
  }
}

TEST(SqlTemplatesTable, HoldsTheRowsInTheirOrder) {
  const auto rows = SqlTemplates();
  ASSERT_EQ(rows.size(), 137u);
  const std::pair<std::size_t, std::pair<const char*, const char*>> spots[] = {
      {0, {"BEGIN TRAN", "BEGIN TRAN "}},
      {3, {"COMMIT TRAN ", "COMMIT TRAN SECTION "}},
      {12, {"TRUNCATE TABLE ", "TRUNCATE TABLE <table>"}},
      {48, {"GRANT ALL  TO   WITH GRANT OPTION", "GRANT ALL TO <user> WITH GRANT OPTION"}},
      {54, {"ALL ()", " 式 比較演算子 ALL (サブクエリー)"}},
      {65, {"CASE WHEN THEN END", "CASE 式 WHEN 式 THEN 式 ... END"}},
      {66, {"CASE WHEN THEN END", "CASE WHEN 式 THEN 式 ... END"}},
      {108, {"GETDATE()", "GETDATE()"}},
      {111, {"CAST( AS )", "CAST(e AS t)"}},
      {136, {"TAN( )", "TAN(n)"}},
  };
  for (const auto& [row, texts] : spots) {
    EXPECT_STREQ(rows[row].insertText, texts.first) << row;
    EXPECT_STREQ(rows[row].shownText, texts.second) << row;
  }
  // No row is there twice.
  std::set<std::pair<std::string, std::string>> distinct;
  for (const SQLTEMPLATE& row : rows) distinct.emplace(row.insertText, row.shownText);
  EXPECT_EQ(distinct.size(), rows.size());
}

}  // namespace
