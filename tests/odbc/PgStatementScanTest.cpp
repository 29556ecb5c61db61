// Which PostgreSQL texts may stream from a server-side cursor: one read-only
// query only, with words inside literals, quoted names and comments ignored.

#include <gtest/gtest.h>

#include <string>

#include "db/ado/odbc/PgStatementScan.h"

namespace {

using ado::odbc::PgQueryMayStream;

TEST(PgStatementScanTest, OnlyOneReadOnlyQueryStreams) {
  struct Case {
    const char* text;
    bool streams;
  };
  const Case cases[] = {
      // Plain queries, around blanks, comments and one ';'.
      {"SELECT 1", true},
      {"select * from t", true},
      {"  \n\tSeLeCt 1", true},
      {"WITH x AS (SELECT 1) SELECT * FROM x", true},
      {"with recursive c(n) as (select 1 union all select n + 1 from c) select n from c", true},
      {"-- list\n/* all */ SELECT 1", true},
      {"SELECT 1;", true},
      {"SELECT 1 ;  -- done\n /* really */ ", true},
      {"SELECT 1 -- no newline at the end", true},
      {"SELECT updated_at, deleted, into_x, \"insert\" FROM t", true},
      {"SELECT a$insert FROM t", true},
      // Writing statements and data-modifying WITH.
      {"WITH x AS (SELECT 9) INSERT INTO t SELECT * FROM x", false},
      {"WITH x AS (SELECT 9) insert into t SELECT * FROM x RETURNING *", false},
      {"with x as (select 1) update t set a = 1 from x", false},
      {"WITH d AS (DELETE FROM t RETURNING *) SELECT * FROM d", false},
      {"WITH s AS (SELECT 1 AS a) MERGE INTO t USING s ON t.a = s.a WHEN MATCHED THEN DELETE", false},
      {"SELECT 1 INTO new_table", false},
      {"SELECT * FROM t FOR UPDATE", false},
      {"INSERT INTO t VALUES (1) RETURNING a", false},
      {"UPDATE t SET a = 1", false},
      // First keyword other than SELECT or WITH.
      {"EXPLAIN SELECT 1", false},
      {"SHOW search_path", false},
      {"CALL p()", false},
      {"DO $$BEGIN NULL; END$$", false},
      {"VALUES (1)", false},
      {"TABLE t", false},
      {"(SELECT 1)", false},
      {"\"select\" 1", false},
      {"'select'", false},
      {"", false},
      {"  -- only a comment", false},
      // More than one statement.
      {"SELECT 1; SELECT 2", false},
      {"SELECT 1;;", false},
      {"SELECT 1; -- c\n SELECT 2", false},
      // Words inside literals, names and comments do not count.
      {"SELECT 'insert into t' AS a", true},
      {"SELECT 'it''s; delete' AS a", true},
      {"SELECT E'it\\'s; delete' AS a", true},
      {"SELECT e'\\\\' AS a, 'b' AS b", true},
      {"SELECT \"a\"\"; update\" FROM t", true},
      {"SELECT $$; insert $$ AS a", true},
      {"SELECT $tag$ $$; delete $tag$ AS a", true},
      {"SELECT $a1$x$a1$, $1, $2 FROM t", true},
      {"SELECT 1 -- ; delete\n", true},
      {"SELECT /* outer /* inner */ ; delete */ 1", true},
      {"SELECT U&'d\\0061t\\+000061' AS a", true},
      // Where the scan must end a literal at the right place to see what follows.
      {"SELECT 'a\\'; DELETE FROM t; --'", false},
      {"SELECT E'a\\\\'; DELETE FROM t; --'", false},
      {"SELECT x$$ FROM t WHERE a = '$$; delete'", true},
      // Unclosed literals, names and comments: in doubt.
      {"SELECT 'open", false},
      {"SELECT E'open\\'", false},
      {"SELECT \"open", false},
      {"SELECT $$open", false},
      {"SELECT $t$open$$", false},
      {"SELECT 1 /* open /* */", false},
  };
  for (const Case& c : cases) EXPECT_EQ(PgQueryMayStream(c.text), c.streams) << c.text;
}

// Japanese names and text pass as letters; a long text is read in one pass.
TEST(PgStatementScanTest, JapaneseAndLongTexts) {
  EXPECT_TRUE(PgQueryMayStream("SELECT 名前 FROM 顧客 WHERE 備考 = '削除; insert'"));
  EXPECT_FALSE(PgQueryMayStream("WITH 新 AS (SELECT 1) INSERT INTO 顧客 SELECT * FROM 新"));
  std::string big = "SELECT '" + std::string(10 * 1024 * 1024, 'x') + "' AS big";
  EXPECT_TRUE(PgQueryMayStream(big));
  EXPECT_FALSE(PgQueryMayStream(big + "; DELETE FROM t"));
}

}  // namespace
