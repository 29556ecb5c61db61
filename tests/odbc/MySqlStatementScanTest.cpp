// Where MariaDB texts split into statements: at top-level semicolons only,
// never inside literals, quoted names, comments or a routine's body.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/ado/odbc/MySqlStatementScan.h"

namespace {

using ado::odbc::SplitMySqlStatements;
using Pieces = std::vector<std::string>;

TEST(MySqlStatementScanTest, SplitsAtTopLevelSemicolonsOnly) {
  struct Case {
    const char* text;
    Pieces statements;
  };
  const Case cases[] = {
      {"SELECT 1", {"SELECT 1"}},
      {"SELECT 1; SELECT 2;", {"SELECT 1;", " SELECT 2;"}},
      {"SELECT 1;;  ; -- done\n# really\n/* end */", {"SELECT 1;"}},
      {"", {}},
      // Literals with backslash escapes and doubled quotes, quoted names.
      {"SELECT 'a;b\\';c'; SELECT 2", {"SELECT 'a;b\\';c';", " SELECT 2"}},
      {"SELECT \"x;\"\"y\\\";\" AS v; SELECT 2", {"SELECT \"x;\"\"y\\\";\" AS v;", " SELECT 2"}},
      {"SELECT 'e\\\\'; SELECT 2", {"SELECT 'e\\\\';", " SELECT 2"}},
      {"SELECT `a;``b\\` FROM t; SELECT 2", {"SELECT `a;``b\\` FROM t;", " SELECT 2"}},
      // Comments: #, "-- " and /* */; "--" without a blank is two minus signs.
      {"SELECT 1 # a; b\n; SELECT 2", {"SELECT 1 # a; b\n;", " SELECT 2"}},
      {"SELECT 1 -- a; b\n; SELECT 2", {"SELECT 1 -- a; b\n;", " SELECT 2"}},
      {"SELECT 1--1; SELECT 2", {"SELECT 1--1;", " SELECT 2"}},
      {"SELECT /* ; */ 1; SELECT 2", {"SELECT /* ; */ 1;", " SELECT 2"}},
      // A routine's body, with blocks, CASE statements and expressions, and
      // END IF / END WHILE that close what was never counted.
      {"CREATE PROCEDURE p() BEGIN SELECT 1; IF 1 THEN SELECT 2; END IF; "
       "CASE 1 WHEN 1 THEN SELECT 3; ELSE BEGIN SELECT 4; END; END CASE; "
       "WHILE 0 DO SET @x = CASE WHEN 1 THEN 1 ELSE 2 END; END WHILE; END; SELECT 5",
       {"CREATE PROCEDURE p() BEGIN SELECT 1; IF 1 THEN SELECT 2; END IF; "
        "CASE 1 WHEN 1 THEN SELECT 3; ELSE BEGIN SELECT 4; END; END CASE; "
        "WHILE 0 DO SET @x = CASE WHEN 1 THEN 1 ELSE 2 END; END WHILE; END;",
        " SELECT 5"}},
      {"create function f(x int) returns int begin declare y int; set y = x; return y; end; select f(1)",
       {"create function f(x int) returns int begin declare y int; set y = x; return y; end;", " select f(1)"}},
      {"BEGIN NOT ATOMIC SELECT 1; SELECT 2; END; SELECT 3", {"BEGIN NOT ATOMIC SELECT 1; SELECT 2; END;", " SELECT 3"}},
      // Outside a body, BEGIN starts a transaction and CASE is an expression.
      {"BEGIN; INSERT INTO t VALUES (1); COMMIT", {"BEGIN;", " INSERT INTO t VALUES (1);", " COMMIT"}},
      {"SELECT CASE WHEN 1 THEN 'a' END; SELECT `begin`, `end` FROM t", {"SELECT CASE WHEN 1 THEN 'a' END;", " SELECT `begin`, `end` FROM t"}},
      // Unclosed literals and comments run to the end.
      {"SELECT 'open; SELECT 2", {"SELECT 'open; SELECT 2"}},
      {"SELECT 1; /* open; SELECT 2", {"SELECT 1;"}},
  };
  for (const Case& c : cases) {
    Pieces pieces;
    for (std::string_view piece : SplitMySqlStatements(c.text)) pieces.emplace_back(piece);
    EXPECT_EQ(pieces, c.statements) << c.text;
  }
}

}  // namespace
