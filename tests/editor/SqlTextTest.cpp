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

TEST(FormatSql, SecondRunAddsOneMoreBreakAfterEachComma) {
  const std::string once = Format("SELECT a, b FROM t WHERE x = 1 AND y = 2");
  EXPECT_EQ(FormatSql(QString::fromStdString(once)).toStdString(),
            "SELECT a,\n\n b\nFROM t\nWHERE x = 1\nAND y = 2");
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
  struct Case {
    const char* line;
    sqllex::State start;
    sqllex::State end;
  } cases[] = {
      {"SELECT 'abc", sqllex::kNormal, sqllex::kInString},
      {"def' FROM t", sqllex::kInString, sqllex::kNormal},
      {"a /* open", sqllex::kNormal, sqllex::kInBlockComment},
      {"still */ b", sqllex::kInBlockComment, sqllex::kNormal},
      {"[name", sqllex::kNormal, sqllex::kInBracketName},
      {"\"quoted\"\"", sqllex::kNormal, sqllex::kInQuotedName},
      {"-- 'not a literal", sqllex::kNormal, sqllex::kNormal},
      {"'it''s' x", sqllex::kNormal, sqllex::kNormal},
  };
  for (const Case& c : cases) {
    const QString line = QString::fromUtf8(c.line);
    qsizetype covered = 0;
    const sqllex::State end = sqllex::Lex(QStringView(line), c.start, [&](const sqllex::Token& token) {
      EXPECT_EQ(token.start, covered) << c.line;
      covered += token.length;
    });
    EXPECT_EQ(end, c.end) << c.line;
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
