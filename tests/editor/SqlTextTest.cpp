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

// Runs FormatSql with only the text argument and converts UTF-8 in and out, so expectations and
// failure messages are plain std::string values.
std::string Format(const char* text) { return FormatSql(QString::fromUtf8(text)).toStdString(); }

// The cases show the rule: an upper-case keyword breaks only with a space on each side, and that
// leading space becomes the newline ("x = 1 AND y" gives "x = 1\nAND y"). A comma gets a newline
// after it and keeps its following space ("a, b" gives "a,\n b"). A tab after FROM, lower case, or
// empty input leaves the text as it was.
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
  // Streaming c.in after the check names the failing input in the report.
  for (const Case& c : cases) EXPECT_EQ(Format(c.in), c.out) << c.in;
}

// Formatting must be idempotent. Trace " OR OR a": the first " OR " turns its leading space into a
// newline. Its trailing space is also the leading space of the second " OR ", which becomes a
// newline too, giving "\nOR\nOR a". That output has no space before either keyword, so a second
// run matches nothing.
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
  // Each text is formatted once, and that output is fed back through FormatSql, which must return
  // it unchanged.
  for (const char* text : texts) {
    const std::string once = Format(text);
    EXPECT_EQ(FormatSql(QString::fromStdString(once)).toStdString(), once) << text;
  }
  // These two pin down exact first-run outputs, so the idempotence loop cannot pass through a
  // formatter that changes nothing at all.
  EXPECT_EQ(Format("SELECT a, b FROM t WHERE x = 1 AND y = 2"), "SELECT a,\n b\nFROM t\nWHERE x = 1\nAND y = 2");
  EXPECT_EQ(Format(" OR OR a"), "\nOR\nOR a");
}

// Commas and keywords inside quotes, bracket names and comments are not break points. In "'it''s,
// a FROM b'" the doubled apostrophe stays inside the literal, so only the comma after the closing
// quote breaks. In "[e]]f, g]" the "]]" keeps the name open. A "--" comment ends at its newline,
// so the comma on the next line breaks again.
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

TEST(FormatSql, KeepsEachBackEndsLiteralsNamesAndCommentsWhole) {
  using kormdb::SqlDialect;
  struct Case {
    SqlDialect dialect;
    const char* in;
    const char* out;
  } cases[] = {
      {SqlDialect::PostgreSql, "SELECT $$a, b$$", "SELECT $$a, b$$"},
      // An apostrophe inside a dollar body opens no literal.
      {SqlDialect::PostgreSql, "SELECT $$it's$$, 'a, b', c", "SELECT $$it's$$,\n 'a, b',\n c"},
      {SqlDialect::PostgreSql, "SELECT $t$ x, $$ y $t$, 1", "SELECT $t$ x, $$ y $t$,\n 1"},
      {SqlDialect::PostgreSql, "SELECT E'it\\'s, here', 'C:\\', x", "SELECT E'it\\'s, here',\n 'C:\\',\n x"},
      {SqlDialect::PostgreSql, "SELECT /* a /* b */ ', */ 1, 2", "SELECT /* a /* b */ ', */ 1,\n 2"},
      {SqlDialect::PostgreSql, "SELECT ARRAY[']', 'x, y']", "SELECT ARRAY[']',\n 'x, y']"},
      {SqlDialect::PostgreSql, "SELECT a[1], $1 FROM t", "SELECT a[1],\n $1\nFROM t"},
      {SqlDialect::SqlServer, "SELECT [a]], b], /* x /* y */ , */ 1", "SELECT [a]], b],\n /* x /* y */ , */ 1"},
      {SqlDialect::Sqlite, "SELECT `a, b`, [c, d] FROM t", "SELECT `a, b`,\n [c, d]\nFROM t"},
      {SqlDialect::MySql, "SELECT `a, b`, 'it\\'s, x', \"c, d\" # e, f\n, 1",
       "SELECT `a, b`,\n 'it\\'s, x',\n \"c, d\" # e, f\n,\n 1"},
      {SqlDialect::MySql, "SELECT 1--1, 2", "SELECT 1--1,\n 2"},
      // Unconnected, every quoting form is kept whole.
      {SqlDialect::Any, "SELECT $$a, b$$, E'x\\', y', `c, d`, [e, f]", "SELECT $$a, b$$,\n E'x\\', y',\n `c, d`,\n [e, f]"},
  };
  // Unlike Format, this passes each case's dialect explicitly.
  for (const Case& c : cases) {
    EXPECT_EQ(FormatSql(QString::fromUtf8(c.in), c.dialect).toStdString(), c.out) << c.in;
  }
}

// The returned range excludes the ending ';' and the newline before a statement. A caret right
// after a ';' still selects the statement that ';' closed. A caret on a blank line selects an
// empty range. A caret at text.size() selects the last, unterminated statement.
TEST(StatementAt, FindsTheStatementAroundTheCaret) {
  const QString text = QString::fromUtf8(
      "SELECT 1;\n"             // 0..9
      "SELECT ';' FROM t;\n"    // 10..28, the ';' inside the literal does not end it
      "SELECT 3\n"              // 29..37
      "\n"                      // 38: blank line
      "SELECT 4 -- ; no end\n"  // 39..59
      "  FROM u");              // 60..
  // caret is an offset into text, and statement is the exact slice the range must cover.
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
    // TextRange is half-open, so mid(start, end - start) is exactly the selected characters.
    const TextRange range = StatementAt(text, c.caret);
    EXPECT_EQ(text.mid(range.start, range.end - range.start).toStdString(), c.statement) << "caret " << c.caret;
  }
}

// A ';' inside a routine body does not end the statement, and blank lines inside dollar bodies or
// comments do not split it. Outside those, a blank line splits "SELECT 1\n\nSELECT 2" even without
// a ';'. For the SQL Server procedure without BEGIN, the expected range stops at the blank line
// and keeps the last ';'.
TEST(StatementAt, EndsStatementsWhereTheBackEndDoes) {
  using kormdb::SqlDialect;
  // | marks the caret; the statement is what the caret should run.
  struct Case {
    SqlDialect dialect;
    const char* text;
    const char* statement;
  } cases[] = {
      {SqlDialect::PostgreSql,
       "CREATE FUNCTION f() RETURNS void AS $$\nBEGIN\n  DELETE FROM au|dit;\n\n  RETURN;\nEND;\n$$ LANGUAGE plpgsql;\nSELECT 1;",
       "CREATE FUNCTION f() RETURNS void AS $$\nBEGIN\n  DELETE FROM audit;\n\n  RETURN;\nEND;\n$$ LANGUAGE plpgsql"},
      {SqlDialect::PostgreSql, "CREATE FUNCTION f() AS $$ x; $$;\nSEL|ECT 1;", "SELECT 1"},
      {SqlDialect::PostgreSql, "CREATE FUNCTION g() RETURNS int LANGUAGE sql\nBEGIN ATOMIC\n  SELECT 1;|\nEND;",
       "CREATE FUNCTION g() RETURNS int LANGUAGE sql\nBEGIN ATOMIC\n  SELECT 1;\nEND"},
      // A transaction's BEGIN and END open and close nothing.
      {SqlDialect::PostgreSql, "BEGIN;\nUPDATE t SET a = 1|;\nEND;", "UPDATE t SET a = 1"},
      {SqlDialect::PostgreSql, "SELECT $$a\n\nb$$, /* c\n\n; */ 1|;", "SELECT $$a\n\nb$$, /* c\n\n; */ 1"},
      {SqlDialect::PostgreSql, "SELECT 1\n\nSELECT |2", "SELECT 2"},
      {SqlDialect::Sqlite,
       "CREATE TRIGGER tr AFTER INSERT ON t\nBEGIN\n  INSERT INTO log VALUES (new.id);\n\n"
       "  UPDATE log SET n = CASE WHEN new.id > 1 THEN 1 ELSE 0 END;\n  DELETE FROM lo|g;\nEND;\nSELECT 2;",
       "CREATE TRIGGER tr AFTER INSERT ON t\nBEGIN\n  INSERT INTO log VALUES (new.id);\n\n"
       "  UPDATE log SET n = CASE WHEN new.id > 1 THEN 1 ELSE 0 END;\n  DELETE FROM log;\nEND"},
      {SqlDialect::Sqlite, "BEGIN TRANSACTION;\nDELETE| FROM t;\nCOMMIT;", "DELETE FROM t"},
      {SqlDialect::Sqlite, "CREATE TABLE t (function TEXT, [begin] TEXT);\nDELETE| FROM t;", "DELETE FROM t"},
      {SqlDialect::SqlServer, "IF 1 = 1\nBEGIN\n  DELETE FROM a|;\n  DELETE FROM b;\nEND",
       "IF 1 = 1\nBEGIN\n  DELETE FROM a;\n  DELETE FROM b;\nEND"},
      {SqlDialect::SqlServer, "BEGIN TRAN;\nDELETE FROM a|;\nCOMMIT;", "DELETE FROM a"},
      // A procedure without BEGIN ... END runs on to the end of its batch.
      {SqlDialect::SqlServer, "CREATE PROCEDURE q AS\nSET NOCOUNT ON;\nDELETE FROM a|udit;\n\nSELECT 4;",
       "CREATE PROCEDURE q AS\nSET NOCOUNT ON;\nDELETE FROM audit;"},
      {SqlDialect::SqlServer, "CREATE PROCEDURE q AS\nBEGIN\n  SELECT 1;\nEND;\nSELECT |4;", "SELECT 4"},
      {SqlDialect::MySql,
       "CREATE PROCEDURE p()\nBEGIN\n  IF x THEN\n    DELETE FROM a|;\n  END IF;\n  WHILE y DO SET y = y - 1; END WHILE;\nEND;\nSELECT 5;",
       "CREATE PROCEDURE p()\nBEGIN\n  IF x THEN\n    DELETE FROM a;\n  END IF;\n  WHILE y DO SET y = y - 1; END WHILE;\nEND"},
      {SqlDialect::MySql, "CREATE PROCEDURE p()\nBEGIN\n  IF x THEN SET y = 1; END IF;\nEND;\nSELECT |5;", "SELECT 5"},
      {SqlDialect::MySql, "CREATE DEFINER=`root`@`localhost` TRIGGER tr BEFORE INSERT ON t FOR EACH ROW\nBEGIN\n  SET NEW.a = 1;|\nEND;",
       "CREATE DEFINER=`root`@`localhost` TRIGGER tr BEFORE INSERT ON t FOR EACH ROW\nBEGIN\n  SET NEW.a = 1;\nEND"},
      {SqlDialect::MySql, "SELECT 'a\\';' # ;\n, 1|;", "SELECT 'a\\';' # ;\n, 1"},
  };
  // The '|' marker is found and removed before the call. Its index is then the offset of the
  // character that followed it, which is where the caret sits in the cleaned text.
  for (const Case& c : cases) {
    QString text = QString::fromUtf8(c.text);
    const qsizetype caret = text.indexOf(u'|');
    text.remove(caret, 1);
    const TextRange range = StatementAt(text, caret, c.dialect);
    EXPECT_EQ(text.mid(range.start, range.end - range.start).toStdString(), c.statement) << c.text;
  }
}

// Both bare driver names and full library paths map to a dialect. A name none of the rules
// recognise, and the empty string, give Any.
TEST(SqlDialect, OfTheProviderTheSessionReports) {
  using kormdb::SqlDialect;
  const std::pair<const char*, SqlDialect> cases[] = {
      {"SQLite", SqlDialect::Sqlite},
      {"psqlodbcw.so", SqlDialect::PostgreSql},
      {"/usr/lib/x86_64-linux-gnu/odbc/psqlodbca.so", SqlDialect::PostgreSql},
      {"libsqlite3odbc.so", SqlDialect::Sqlite},
      {"libmaodbc.so", SqlDialect::MySql},
      {"libmyodbc8w.so", SqlDialect::MySql},
      {"libtdsodbc.so.0", SqlDialect::SqlServer},
      {"libmsodbcsql-18.3.so.2.1", SqlDialect::SqlServer},
      {"libmdbodbc.so", SqlDialect::Any},
      {"", SqlDialect::Any},
  };
  // Streaming the provider string identifies which mapping failed.
  for (const auto& [provider, dialect] : cases) EXPECT_EQ(kormdb::DialectOfProvider(provider), dialect) << provider;
}

// Lex receives the state left by the previous line and returns the state the next line starts in.
// It must report tokens that cover the line with no gap or overlap.
TEST(SqlLexer, CarriesOpenLiteralsAndCommentsIntoTheNextLine) {
  using kormdb::SqlDialect;
  using sqllex::Mode;
  using sqllex::State;
  // Builds an expected State. Depth only matters for block comments, and the tag only for dollar
  // bodies, so both default to zero and empty.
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
  // Each case lexes one line from its given start state, with the syntax chosen by SyntaxOf for
  // its dialect.
  for (const Case& c : cases) {
    const QString line = QString::fromUtf8(c.line);
    qsizetype covered = 0;
    const State end =
        sqllex::Lex(QStringView(line), c.start, sqllex::SyntaxOf(c.dialect), [&](const sqllex::Token& token) {
          // Each token must start where the previous one ended, with covered tracking the next
          // expected start. Together with the size check below, this proves the tokens tile the
          // line from 0 to its end.
          EXPECT_EQ(token.start, covered) << c.line;
          covered += token.length;
        });
    EXPECT_TRUE(end == c.end) << c.line << ": mode " << int(end.mode) << " depth " << end.depth << " tag "
                              << end.tag.toStdString();
    EXPECT_EQ(covered, line.size()) << c.line;
  }
}

// The table's size, the contents of sampled rows by index, and the uniqueness of rows are all
// checked, so an insertion, removal or reordering shows up.
TEST(SqlTemplatesTable, HoldsTheRowsInTheirOrder) {
  const auto rows = SqlTemplates();
  // ASSERT stops the test here, so the indexing below never reads past a shorter table.
  ASSERT_EQ(rows.size(), 137u);
  // Each entry pairs a row index with that row's insertText and shownText. Rows 65 and 66 share an
  // insertText and differ only in shownText.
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
    // EXPECT_STREQ compares the characters of the C strings, not the pointers.
    EXPECT_STREQ(rows[row].insertText, texts.first) << row;
    EXPECT_STREQ(rows[row].shownText, texts.second) << row;
  }
  // No row is there twice.
  std::set<std::pair<std::string, std::string>> distinct;
  // Rows are deduplicated on the pair of texts rather than on insertText alone, since rows 65 and
  // 66 legitimately share an insertText. An equal count means no pair appears twice.
  for (const SQLTEMPLATE& row : rows) distinct.emplace(row.insertText, row.shownText);
  EXPECT_EQ(distinct.size(), rows.size());
}

}  // namespace
