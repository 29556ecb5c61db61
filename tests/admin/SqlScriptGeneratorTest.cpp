// The reproduction script: its exact text for the pieces it is made of, on the
// scripted server; and, on real SQLite files and the test PostgreSQL, that its
// insert lines give back the source rows, value for value.

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/admin/SqlScriptGenerator.h"
#include "db/AdoDatabase.h"
#include "db/ado/DataTypes.h"
#include "db/ado/Recordset.h"
#include "tests/admin/ScriptReader.h"
#include "tests/support/TempFolder.h"
#include "tests/support/db/Backend.h"
#include "tests/support/db/ScriptedProvider.h"

namespace {

using admin_test::Literal;
using ado::FieldInfo;
using ado::Variant;
using vantrel::test::ScriptedProvider;

// Holds one generator run: the script text, and every progress callback in the order it arrived,
// each flagged as a log line (true) or a status text (false).
struct Generated {
  std::string script;
  std::vector<std::pair<bool, std::string>> progress;
  // Keeps only the entries sent with the log flag, in their order, and drops the status texts.
  std::vector<std::string> Logs() const {
    std::vector<std::string> lines;
    for (const auto& [log, text] : progress) {
      if (log) lines.push_back(text);
    }
    return lines;
  }
};

// The callback captures run by reference and appends each report, so the reports and the script
// come back together from one Generate call.
Generated Generate(CAdoDatabase& db, admin::GeneratorOptions options, const std::vector<std::string>& tables,
             const std::vector<std::string>& procedures = {}) {
  Generated run;
  admin::SqlScriptGenerator generator(db, options, [&run](bool log, const std::string& text) {
    run.progress.emplace_back(log, text);
  });
  generator.Generate(tables, procedures, run.script);
  return run;
}

// The script's statements: texts up to an empty line outside any literal
// (a value may hold line breaks of its own).
std::vector<std::string> Statements(const std::string& script) {
  std::vector<std::string> statements;
  std::string current;
  bool quoted = false;
  for (std::size_t i = 0; i < script.size(); ++i) {
    // Each apostrophe flips the state, so a doubled '' inside a literal flips twice and stays
    // quoted. A blank line inside a value such as 'a\r\n\r\nb' therefore does not split the
    // statement.
    if (script[i] == '\'') quoted = !quoted;
    if (!quoted && script.compare(i, 4, "\r\n\r\n") == 0) {
      statements.push_back(current);
      current.clear();
      // The loop adds one more, so all four separator characters are skipped and belong to neither
      // statement.
      i += 3;
      continue;
    }
    current += script[i];
  }
  // A last statement without a trailing blank line is still kept; an empty script gives no
  // statements.
  if (!current.empty()) statements.push_back(current);
  return statements;
}

std::vector<std::string> InsertLines(const std::string& script) {
  std::vector<std::string> inserts;
  for (const std::string& statement : Statements(script)) {
    // rfind at position 0 only tests whether the statement starts with the prefix.
    if (statement.rfind("INSERT INTO ", 0) == 0) inserts.push_back(statement);
  }
  return inserts;
}

// Builds the column metadata the scripted server reports. nullable sets adFldMayBeNull.
// autoIncrement and key stay unset unless given, rather than being false.
FieldInfo Field(const char* name, int type, long size, bool nullable, std::optional<bool> autoIncrement = {},
                std::optional<bool> key = {}) {
  FieldInfo field;
  field.name = name;
  field.type = type;
  field.definedSize = size;
  field.attributes = nullable ? static_cast<long>(ado::adFldMayBeNull) : 0L;
  field.isAutoIncrement = autoIncrement;
  field.isKeyColumn = key;
  return field;
}

// ---- the script's text, on the scripted server ---------------------------

class ScriptTextTest : public ::testing::Test {
 protected:
  // Every test in this fixture starts with table T: an auto-increment key id and a nullable name,
  // holding one row. The ASSERT stops the test if the connection fails.
  void SetUp() override {
    m_server.AnswerRows("SELECT * FROM [T]",
                        {Field("id", ado::adInteger, 4, false, true, true), Field("name", ado::adVarChar, 20, true)},
                        {{Variant::FromI4(1), Variant::FromString("O'Neil")}});
    ASSERT_EQ(m_db.ConnectSqlServer("srv", "u", "p", "db"), 1) << m_db.GetError();
  }

  ScriptedProvider m_server;
  CAdoDatabase m_db;
};

// As the cases show, the first option writes id's value and drops IDENTITY, while the default
// leaves the auto-increment column out of the insert. The second option makes every column NULL in
// the table block.
TEST_F(ScriptTextTest, OptionsShapeTheTableBlockAndTheInserts) {
  struct Case {
    admin::GeneratorOptions options;
    const char* script;
  } const cases[] = {
      {{false, false, false},
       "CREATE TABLE [T](\r\n\t[id]\tint\tNOT NULL  IDENTITY PRIMARY KEY NONCLUSTERED,\r\n\t[name]\tvarchar(20)\tNULL ) "
       "\r\n\r\nINSERT INTO [T] VALUES('O''Neil')\r\n\r\n"},
      {{true, false, false},
       "CREATE TABLE [T](\r\n\t[id]\tint\tNOT NULL  PRIMARY KEY NONCLUSTERED,\r\n\t[name]\tvarchar(20)\tNULL ) "
       "\r\n\r\nINSERT INTO [T] VALUES(1, 'O''Neil')\r\n\r\n"},
      {{false, true, false},
       "CREATE TABLE [T](\r\n\t[id]\tint\tNULL  IDENTITY PRIMARY KEY NONCLUSTERED,\r\n\t[name]\tvarchar(20)\tNULL ) "
       "\r\n\r\nINSERT INTO [T] VALUES('O''Neil')\r\n\r\n"},
  };
  for (const Case& c : cases) {
    const Generated run = Generate(m_db, c.options, {"T"});
    EXPECT_EQ(run.script, c.script);
  }
}

// Columns whose names differ only in case, or repeat: each insert value is
// its own column's.
TEST_F(ScriptTextTest, ColumnsOfOneNameInAnyCaseKeepTheirOwnValues) {
  // Columns "A", "a" and "a" must map by position. A lookup by name would give several columns one
  // column's value.
  m_server.AnswerRows("SELECT * FROM [D]",
                      {Field("A", ado::adInteger, 4, true), Field("a", ado::adInteger, 4, true),
                       Field("a", ado::adVarChar, 10, true)},
                      {{Variant::FromI4(1), Variant::FromI4(2), Variant::FromString("three")},
                       {Variant::MakeNull(), Variant::FromI4(5), Variant::MakeNull()}});
  const Generated run = Generate(m_db, {}, {"D"});
  EXPECT_EQ(InsertLines(run.script),
            (std::vector<std::string>{"INSERT INTO [D] VALUES(1, 2, 'three')", "INSERT INTO [D] VALUES( NULL , 5,  NULL )"}))
      << run.script;
}

TEST_F(ScriptTextTest, BracketedNamesNullsBitsAndFloats) {
  // "order" is a reserved word that works here only because of the brackets. The cases show that
  // adBoolean becomes bit with 1 and 0, adDouble becomes real, and adVarWChar becomes varchar of
  // its size.
  m_server.AnswerRows("SELECT * FROM [U]",
                      {Field("order", ado::adInteger, 4, true), Field("flag", ado::adBoolean, 2, false),
                       Field("ratio", ado::adDouble, 8, true), Field("note", ado::adVarWChar, 10, true)},
                      {{Variant::MakeNull(), Variant::FromBool(true), Variant::FromR8(1.5), Variant::MakeNull()},
                       {Variant::FromI4(-7), Variant::FromBool(false), Variant::FromR8(1e-9), Variant::FromString("")}});
  const Generated run = Generate(m_db, {}, {"U"});
  EXPECT_EQ(run.script,
            "CREATE TABLE [U](\r\n\t[order]\tint\tNULL ,\r\n\t[flag]\tbit\tNOT NULL ,\r\n\t[ratio]\treal\tNULL ,"
            "\r\n\t[note]\tvarchar(10)\tNULL ) \r\n\r\n"
            "INSERT INTO [U] VALUES( NULL , 1, 1.500000,  NULL )\r\n\r\n"
            "INSERT INTO [U] VALUES(-7, 0, 1e-09, '')\r\n\r\n");
}

TEST_F(ScriptTextTest, QuotedQueriesProgressAndFailedTables) {
  // Names the catalog may hold: each query and the script quote them.
  const std::vector<std::string> tables = {"a]b", "O'Brien 表", "missing", "T"};
  // The closing bracket inside "a]b" is doubled inside the query's brackets, as in "[a]]b]".
  m_server.AnswerRows("SELECT * FROM [a]]b]", {Field("x", ado::adSmallInt, 2, false)}, {{Variant::FromI2(3)}});
  m_server.AnswerRows("SELECT * FROM [O'Brien 表]", {Field("名前", ado::adVarWChar, 5, true)},
                      {{Variant::FromString("日本")}});
  // The table "missing" fails on the server, so the run must log the error and go on to the next
  // table.
  m_server.AnswerError("SELECT * FROM [missing]", "Invalid object name 'missing'.");
  const Generated run = Generate(m_db, {}, tables);

  // Only statements starting with SELECT are compared, leaving out any others the provider
  // records.
  std::vector<std::string> queries;
  for (const std::string& sql : m_server.Statements()) {
    if (sql.rfind("SELECT", 0) == 0) queries.push_back(sql);
  }
  EXPECT_EQ(queries, (std::vector<std::string>{"SELECT * FROM [a]]b]", "SELECT * FROM [O'Brien 表]",
                                               "SELECT * FROM [missing]", "SELECT * FROM [T]"}));
  const std::vector<std::string> logs = run.Logs();
  // There are five logs: one progress line per table, plus one error line straight after the
  // failed table's own line.
  ASSERT_EQ(logs.size(), 5u);
  EXPECT_EQ(logs[0], "(1/4) a]b テーブルの SQL生成中");
  EXPECT_EQ(logs[1], "(2/4) O'Brien 表 テーブルの SQL生成中");
  EXPECT_EQ(logs[2], "(3/4) missing テーブルの SQL生成中");
  EXPECT_EQ(logs[3].rfind("Error : ", 0), 0u) << logs[3];
  EXPECT_NE(logs[3].find("Invalid object name 'missing'."), std::string::npos) << logs[3];
  EXPECT_EQ(logs[4], "(4/4) T テーブルの SQL生成中");
  // Status texts count the columns of each table.
  EXPECT_EQ(run.progress[1], std::make_pair(false, std::string("(1/4) a]b テーブルの SQL生成中 処理カラム 1/1")));
  // T has two columns, so its last status text counts 2/2.
  EXPECT_EQ(run.progress.back(), std::make_pair(false, std::string("(4/4) T テーブルの SQL生成中 処理カラム 2/2")));

  // A failed table leaves nothing in the script, not even part of a CREATE TABLE.
  EXPECT_EQ(run.script.find("missing"), std::string::npos);
  EXPECT_NE(run.script.find("CREATE TABLE [a]]b](\r\n\t[x]\tsmallint\tNOT NULL ) \r\n\r\nINSERT INTO [a]]b] VALUES(3)"),
            std::string::npos);
  EXPECT_NE(run.script.find("CREATE TABLE [O'Brien 表](\r\n\t[名前]\tvarchar(5)\tNULL ) \r\n\r\n"
                            "INSERT INTO [O'Brien 表] VALUES('日本')"),
            std::string::npos);
}

TEST_F(ScriptTextTest, ProceduresOnlyWhenAskedAndAFailedOneIsLogged) {
  // The rows with null and empty text add nothing. The other rows are joined as given, and the
  // procedure ends with an extra \r\n\r\n.
  m_server.AnswerRows("sp_helptext 'p1'", {Field("Text", ado::adVarWChar, 255, true)},
                      {{Variant::FromString("CREATE PROCEDURE p1 AS\r\n")},
                       {Variant::MakeNull()},
                       {Variant::FromString("")},
                       {Variant::FromString("SELECT 1\r\n")}});
  // The name "it's" must reach the server with its apostrophe doubled inside the quotes.
  m_server.AnswerError("sp_helptext 'it''s'", "There is no text for object 'it''s'.");
  m_server.AnswerRows("sp_helptext '手続き'", {Field("Text", ado::adVarWChar, 255, true)},
                      {{Variant::FromString("CREATE PROCEDURE 手続き AS SELECT 2")}});
  const std::vector<std::string> procedures = {"p1", "it's", "手続き"};

  // With the third option off, procedures are neither queried nor reported: the script is empty
  // and there is no progress.
  const Generated without = Generate(m_db, {false, false, false}, {}, procedures);
  EXPECT_EQ(without.script, "");
  EXPECT_TRUE(without.progress.empty());

  // The failed procedure adds only an error log and no text, so the script holds just the two
  // procedures that succeeded.
  const Generated with = Generate(m_db, {false, false, true}, {}, procedures);
  EXPECT_EQ(with.script,
            "CREATE PROCEDURE p1 AS\r\nSELECT 1\r\n\r\n\r\n"
            "CREATE PROCEDURE 手続き AS SELECT 2\r\n\r\n");
  const std::vector<std::string> logs = with.Logs();
  ASSERT_EQ(logs.size(), 4u);
  EXPECT_EQ(logs[0], "(1/3)ストアドプロシージャ p1 出力中");
  EXPECT_EQ(logs[1], "(2/3)ストアドプロシージャ it's 出力中");
  EXPECT_EQ(logs[2].rfind("Error : ", 0), 0u) << logs[2];
  EXPECT_NE(logs[2].find("There is no text for object"), std::string::npos) << logs[2];
  EXPECT_EQ(logs[3], "(3/3)ストアドプロシージャ 手続き 出力中");
}

// ---- names that stay names: the script replayed into a fresh database -----

std::string SqliteExec(const std::string& path, const std::string& sql) {
  // Opens the file, creating it when absent, and runs every statement in sql. Returns the error
  // text, or "" on success. The handle is closed on both paths, and "?" stands in when exec fails
  // without a message.
  sqlite3* db = nullptr;
  std::string error;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    error = sqlite3_errmsg(db);
  } else {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) error = message ? message : "?";
    sqlite3_free(message);
  }
  sqlite3_close(db);
  return error;
}

// The first column becomes an int field and the rest become nullable text fields of size 40.
struct NamedTable {
  std::string name;
  std::vector<std::string> columns;  // an int column, then text columns
  std::vector<std::vector<Variant>> rows;
};

// Doubles each ']' inside brackets, so "a]b" gives "[a]]b]", the query text the scripted server is
// told to answer.
std::string InBrackets(const std::string& name) {
  std::string out = "[";
  for (char c : name) out += c == ']' ? std::string("]]") : std::string(1, c);
  return out + "]";
}

// Doubles each '"' inside double quotes, the form the SQLite read-back queries use.
std::string InDoubleQuotes(const std::string& name) {
  std::string out = "\"";
  for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// The rows of a query on a SQLite file, each value as text, "<null>" for null.
std::vector<std::vector<std::string>> SqliteRows(sqlite3* db, const std::string& sql, const std::string& bind = "") {
  std::vector<std::vector<std::string>> rows;
  sqlite3_stmt* statement = nullptr;
  // A failed prepare is reported and gives no rows, so the caller's comparison fails as well.
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
    return rows;
  }
  // The bound text is used only when given. SQLITE_TRANSIENT makes SQLite copy it before the
  // statement runs.
  if (!bind.empty()) sqlite3_bind_text(statement, 1, bind.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int k = 0; k < sqlite3_column_count(statement); ++k) {
      const unsigned char* text = sqlite3_column_text(statement, k);
      // sqlite3_column_text gives null for SQL NULL, shown as "<null>"; numbers come back as their
      // decimal text.
      row.emplace_back(text == nullptr ? "<null>" : reinterpret_cast<const char*>(text));
    }
    rows.push_back(row);
  }
  sqlite3_finalize(statement);
  return rows;
}

// Each name or value holds brackets, semicolons, comment markers, blank lines or quotes. Wrong
// quoting would end a statement early, drop a table or comment out the rest.
TEST_F(ScriptTextTest, NamesWithQuotesSeparatorsAndCommentsReplayAsNamesOnly) {
  const std::vector<NamedTable> tables = {
      {"e];DROP DATABASE master;--",
       {"id", "a'b", "c]d"},
       {{Variant::FromI4(1), Variant::FromString("x"), Variant::FromString("y")},
        {Variant::FromI4(2), Variant::MakeNull(), Variant::FromString("';--")}}},
      {"k/*", {"n", "x--y", "p/*q"}, {{Variant::FromI4(3), Variant::FromString("/*"), Variant::FromString("*/")}}},
      {"t]; DROP TABLE keep; --", {"n", "*/ ; DROP TABLE keep; /*"}, {{Variant::FromI4(4), Variant::FromString("v")}}},
      {"two\r\n\r\nlines", {"n", "line\nbreak"}, {{Variant::FromI4(5), Variant::FromString("a\r\n\r\nb")}}},
      {"O'Brien 売上 表",
       {"番号", "名 前", "say \"hi\""},
       {{Variant::FromI4(6), Variant::FromString("山田 太郎"), Variant::FromString("]")}}},
      {"[open", {"n", "]"}, {{Variant::FromI4(7), Variant::FromString("[")}}},
  };
  std::vector<std::string> names;
  std::size_t expectedStatements = 0;
  for (const NamedTable& table : tables) {
    std::vector<FieldInfo> fields = {Field(table.columns[0].c_str(), ado::adInteger, 4, false)};
    for (std::size_t k = 1; k < table.columns.size(); ++k) {
      fields.push_back(Field(table.columns[k].c_str(), ado::adVarWChar, 40, true));
    }
    m_server.AnswerRows("SELECT * FROM " + InBrackets(table.name), fields, table.rows);
    names.push_back(table.name);
    // Each table gives one CREATE TABLE plus one INSERT per row: that is the count the script must
    // hold exactly.
    expectedStatements += 1 + table.rows.size();
  }
  const Generated run = Generate(m_db, {}, names);
  // Any failure would add an error line, so the last log shows it.
  ASSERT_EQ(run.Logs().size(), tables.size()) << "a table failed: " << run.Logs().back();

  // Exactly one CREATE TABLE per table and one insert per row: nothing hidden
  // in a name runs, nothing is commented out.
  std::string error;
  const std::vector<std::string> statements = admin_test::ReadStatements(run.script, &error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(statements.size(), expectedStatements) << run.script;
  for (const std::string& statement : statements) {
    EXPECT_TRUE(statement.rfind("CREATE TABLE ", 0) == 0 || statement.rfind("INSERT INTO ", 0) == 0) << statement;
  }

  vantrel::test::TempFolder folder;
  const std::string copy = folder / "replay.db";
  // The keep table and its row must both survive the replay; a name that ran as SQL could drop it.
  ASSERT_EQ(SqliteExec(copy, "CREATE TABLE keep(v TEXT); INSERT INTO keep VALUES('kept');"), "");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(copy.c_str(), &db), SQLITE_OK);
  for (const std::string& statement : statements) {
    sqlite3_stmt* prepared = nullptr;
    const char* tail = nullptr;
    // tail points past the first statement that was compiled.
    ASSERT_EQ(sqlite3_prepare_v2(db, statement.c_str(), -1, &prepared, &tail), SQLITE_OK)
        << sqlite3_errmsg(db) << " in " << statement;
    // Only whitespace may follow, so each piece is exactly one statement. A name that closed its
    // brackets early would leave more here.
    EXPECT_EQ(std::string(tail).find_first_not_of(" \t\r\n"), std::string::npos) << "more than one in " << statement;
    EXPECT_EQ(sqlite3_step(prepared), SQLITE_DONE) << sqlite3_errmsg(db) << " in " << statement;
    sqlite3_finalize(prepared);
  }

  std::vector<std::vector<std::string>> objects = {{"table", "keep"}};
  for (const NamedTable& table : tables) objects.push_back({"table", table.name});
  // std::string compares bytes, as SQLite's default collation does for ORDER BY name, so the two
  // orders match.
  std::sort(objects.begin(), objects.end(), [](const auto& a, const auto& b) { return a[1] < b[1]; });
  EXPECT_EQ(SqliteRows(db, "SELECT type, name FROM sqlite_master ORDER BY name"), objects);
  EXPECT_EQ(SqliteRows(db, "SELECT v FROM keep"), (std::vector<std::vector<std::string>>{{"kept"}}));
  for (const NamedTable& table : tables) {
    std::vector<std::vector<std::string>> columns;
    for (const std::string& column : table.columns) columns.push_back({column});
    // The table name is bound rather than quoted, and cid order is the declared column order.
    EXPECT_EQ(SqliteRows(db, "SELECT name FROM pragma_table_info(?) ORDER BY cid", table.name), columns)
        << table.name;
    std::vector<std::vector<std::string>> rows;
    for (const std::vector<Variant>& source : table.rows) {
      std::vector<std::string> row;
      for (const Variant& value : source) {
        // This builds the expected text: null gives "<null>", an I4 gives its decimal digits, and
        // any other value gives its Text.
        row.push_back(value.Kind() == ado::VariantKind::Null ? "<null>"
                      : value.Kind() == ado::VariantKind::I4 ? std::to_string(value.AsInt64())
                                                             : value.Text());
      }
      rows.push_back(row);
    }
    // rowid order is insert order, so the rows line up with the source rows.
    EXPECT_EQ(SqliteRows(db, "SELECT * FROM " + InDoubleQuotes(table.name) + " ORDER BY rowid"), rows) << table.name;
  }
  sqlite3_close(db);
}

// ---- the values read back, on real databases -----------------------------

// Checks every insert line of script against the rows of query on db, in order.
void ExpectInsertsRecreate(CAdoDatabase& db, const std::string& query, const std::string& script,
                           std::set<ado::VariantKind>* kinds = nullptr) {
  // Pairs the nth row with the nth insert line. admin_test::Compare gives "" when a source value
  // and its literal match. kinds, when given, collects the kind of each source value seen.
  RecordsetPtr rows = db.ExecSQL(query.c_str());
  ASSERT_TRUE(rows) << db.GetError();
  const std::vector<std::string> inserts = InsertLines(script);
  std::size_t row = 0;
  for (; !rows->IsEOF(); rows->MoveNext(), ++row) {
    // Running out of insert lines stops the check at the first extra row.
    ASSERT_LT(row, inserts.size()) << "fewer insert lines than rows";
    std::string error;
    const std::vector<Literal> values = admin_test::ReadInsertValues(inserts[row], &error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(static_cast<long>(values.size()), rows->FieldCount()) << inserts[row];
    for (long k = 0; k < rows->FieldCount(); ++k) {
      const Variant& source = rows->ValueAt(k);
      if (kinds != nullptr) kinds->insert(source.Kind());
      EXPECT_EQ(admin_test::Compare(source, values[static_cast<std::size_t>(k)]), "")
          << "row " << row << ", column " << rows->GetField(k).Name();
    }
  }
  // Catches insert lines left over once the rows have ended.
  EXPECT_EQ(row, inserts.size());
}

// An insert line in SQLite's words: the table renamed, 0x... as X'...'.
std::string ForSqlite(const std::string& line, const std::string& table) {
  std::string error;
  std::string out = "INSERT INTO " + table + " VALUES(";
  bool first = true;
  // The literal's text is written back with its apostrophes doubled. Hex such as 0x00FF10 becomes
  // X'00FF10', an empty 0x becomes X'', and any other literal is copied unchanged.
  for (const Literal& value : admin_test::ReadInsertValues(line, &error)) {
    if (!first) out += ", ";
    first = false;
    if (value.kind == Literal::Null) {
      out += "NULL";
    } else if (value.kind == Literal::Quoted) {
      std::string quoted = "'";
      for (char c : value.text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
      out += quoted + "'";
    } else if (value.text.rfind("0x", 0) == 0) {
      out += "X'" + value.text.substr(2) + "'";
    } else {
      out += value.text;
    }
  }
  return out + ");";
}

// The source and copy tables share these declarations, so both read back with the same types.
constexpr const char* kSqliteColumns =
    "(id INTEGER PRIMARY KEY AUTOINCREMENT, small SMALLINT NOT NULL, big BIGINT, ratio DOUBLE, flag BOOLEAN, "
    "name VARCHAR(20), memo TEXT, data BLOB, tiny TINYINT)";

TEST(SqliteScriptTest, InsertLinesRecreateTheRowsOfEveryValueKind) {
  vantrel::test::TempFolder folder;
  const std::string source = folder / "source.db";
  const std::string table = "売上 明細";
  // The rows hold the limits of smallint and int64, 2^53+1, the largest double, the negative
  // smallest normal double, empty text and blobs, and the text " NULL ", which must stay a string.
  ASSERT_EQ(SqliteExec(source,
                       "CREATE TABLE \"" + table + "\"" + kSqliteColumns +
                           ";"
                           "INSERT INTO \"" + table +
                           "\" VALUES(1, -32768, 9223372036854775807, 0.1, 1, 'O''Neil, Jr.', '日本語の''値''', "
                           "X'00FF10', 255);"
                           "INSERT INTO \"" + table +
                           "\" VALUES(2, 32767, -9223372036854775808, 1e-9, 0, '', ' NULL ', X'', 0);"
                           "INSERT INTO \"" + table +
                           "\" VALUES(3, 0, NULL, 0.30000000000000004, NULL, NULL, 'a\r\nb\tc', NULL, NULL);"
                           "INSERT INTO \"" + table +
                           "\" VALUES(4, 1, 9007199254740993, 1.7976931348623157e308, 1, ']', '', X'27', 1);"
                           "INSERT INTO \"" + table + "\" VALUES(5, 2, 0, -2.2250738585072014e-308, 0, 'x', 'y', X'5C', 2);"),
            "");
  CAdoDatabase db;
  ASSERT_EQ(db.ConnectAccess(source.c_str(), "Microsoft.Jet.OLEDB.4.0"), 1) << db.GetError();

  // The table block as the fields describe the columns.
  const Generated withIdentity = Generate(db, {}, {table});
  EXPECT_EQ(withIdentity.script.substr(0, withIdentity.script.find("INSERT")),
            "CREATE TABLE [売上 明細](\r\n\t[id]\tint\tNULL  IDENTITY PRIMARY KEY NONCLUSTERED,"
            "\r\n\t[small]\tsmallint\tNOT NULL ,\r\n\t[big]\tbigint\tNULL ,\r\n\t[ratio]\treal\tNULL ,"
            "\r\n\t[flag]\tbit\tNULL ,\r\n\t[name]\tvarchar(20)\tNULL ,\r\n\t[memo]\tvarchar(1073741823)\tNULL ,"
            "\r\n\t[data]\tvarbinary\tNULL ,\r\n\t[tiny]\ttinyint\tNULL ) \r\n\r\n");

  // The first option keeps the id values, so every column, id included, can be checked and copied.
  const Generated run = Generate(db, {true, false, false}, {table});
  ExpectInsertsRecreate(db, "SELECT * FROM \"" + table + "\"", run.script);

  // The lines run on a fresh table give the same rows.
  const std::string copy = folder / "copy.db";
  // Every converted line is appended, and the whole batch runs in one call on the fresh file.
  std::string inserts = std::string("CREATE TABLE copy") + kSqliteColumns + ";";
  for (const std::string& line : InsertLines(run.script)) inserts += ForSqlite(line, "copy");
  ASSERT_EQ(SqliteExec(copy, inserts), "");
  CAdoDatabase copied;
  ASSERT_EQ(copied.ConnectAccess(copy.c_str(), "Microsoft.Jet.OLEDB.4.0"), 1) << copied.GetError();
  RecordsetPtr original = db.ExecSQL(("SELECT * FROM \"" + table + "\"").c_str());
  RecordsetPtr recreated = copied.ExecSQL("SELECT * FROM copy");
  ASSERT_TRUE(original && recreated);
  int rows = 0;
  // Both recordsets move forward in step, and each field must compare equal as a Variant.
  for (; !original->IsEOF(); original->MoveNext(), recreated->MoveNext(), ++rows) {
    ASSERT_FALSE(recreated->IsEOF());
    for (long k = 0; k < original->FieldCount(); ++k) {
      EXPECT_EQ(recreated->ValueAt(k), original->ValueAt(k))
          << "row " << rows << " column " << original->GetField(k).Name() << ": "
          << original->ValueAt(k).ToString() << " became " << recreated->ValueAt(k).ToString();
    }
  }
  // Both recordsets must end together, after the five source rows.
  EXPECT_TRUE(recreated->IsEOF());
  EXPECT_EQ(rows, 5);
}

TEST(PostgresScriptTest, ColumnsThatDifferOnlyInCaseKeepTheirOwnValues) {
  const char* odbc = std::getenv("VANTREL_PG_ODBC");
  // The test is skipped, not failed, when no server is configured.
  if (odbc == nullptr || *odbc == '\0') GTEST_SKIP() << "no test PostgreSQL server (VANTREL_PG_ODBC is not set)";
  CAdoDatabase db;
  ASSERT_EQ(db.ConnectODBC(odbc, "", "", ""), 1) << db.GetError();
  // The process id in the name keeps parallel runs apart, and a temp table goes away with the
  // session.
  const std::string table = "gen_case_" + std::to_string(getpid());
  // Quoted "A" and "a" are two columns, while unquoted name is stored in lower case beside "Name".
  // The values must stay with their own positions.
  db.ExecSQL(("create temp table " + table + " (\"A\" integer, \"a\" integer, \"Name\" text, name text)").c_str());
  ASSERT_STREQ(db.GetError(), "");
  db.ExecSQL(("insert into " + table + " values (1, 2, 'upper', 'lower')").c_str());
  ASSERT_STREQ(db.GetError(), "");
  const Generated run = Generate(db, {}, {table});
  EXPECT_EQ(InsertLines(run.script),
            std::vector<std::string>{"INSERT INTO [" + table + "] VALUES(1, 2, 'upper', 'lower')"})
      << run.script;
}

// One table with a column of each kind a server has, filled with its
// extremes: the script's INSERT lines must give every value back exactly.
struct ServerKinds {
  // Names the environment variable that holds the ODBC connection text.
  const char* odbcVariable;
  std::string (*create)(const std::string& table);
  std::string (*insert)(const std::string& table);
  // Every kind listed here must appear among the values read back.
  std::vector<ado::VariantKind> kinds;  // every one must be reached
};

class ServerScriptTest : public testing::TestWithParam<vantrel::test::Backend> {
 protected:
  // The two descriptions are built once. Each inserts two rows of limits and a third row of nulls,
  // so every column's null path is checked too.
  static const ServerKinds& Kinds() {
    static const ServerKinds postgres{
        "VANTREL_PG_ODBC",
        [](const std::string& table) {
          return "create table " + table +
                 " (id serial primary key, s smallint, i integer, b bigint, d numeric(38,10), r real, f double "
                 "precision, flag boolean, name varchar(20), memo text, data bytea, g uuid, t timestamp, day date)";
        },
        [](const std::string& table) {
          return "insert into " + table +
                 " (s, i, b, d, r, f, flag, name, memo, data, g, t, day) values "
                 "(-32768, -2147483648, -9223372036854775808, 1234567890123456789012345678.0123456789, 0.1, 1e-9, "
                 "true, 'O''Neil', '日本語の''値'', ok', '\\x00ff27', 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', "
                 "'2008-02-29 23:59:59.123456', '0001-01-01'),"
                 "(32767, 2147483647, 9223372036854775807, -0.0000000001, 3.4028235e38, 0.30000000000000004, false, "
                 "'', ' NULL ', '\\x', '00000000-0000-0000-0000-000000000000', '1999-12-31 00:00:00', '9999-12-31'),"
                 "(null, null, null, null, null, null, null, null, null, null, null, null, null)";
        },
        {ado::VariantKind::I2, ado::VariantKind::I4, ado::VariantKind::I8, ado::VariantKind::Decimal,
         ado::VariantKind::R4, ado::VariantKind::R8, ado::VariantKind::Bool, ado::VariantKind::String,
         ado::VariantKind::Binary, ado::VariantKind::Guid, ado::VariantKind::Date}};
    static const ServerKinds mariaDb{
        "VANTREL_TEST_MARIADB",
        [](const std::string& table) {
          return "create table " + table +
                 " (id integer auto_increment primary key, s smallint, i integer, b bigint, u bigint unsigned, "
                 "d decimal(65,30), r float, f double, flag bit(1), name varchar(20), memo text, data blob, "
                 "t datetime(6), day date) character set utf8mb4";
        },
        [](const std::string& table) {
          return "insert into " + table +
                 " (s, i, b, u, d, r, f, flag, name, memo, data, t, day) values "
                 "(-32768, -2147483648, -9223372036854775808, 18446744073709551615, "
                 "12345678901234567890123456789012345.123456789012345678901234567890, 0.1, 1e-9, b'1', 'O''Neil', "
                 "'日本語の''値'', ok 𠮷😀', x'00ff27', '2008-02-29 23:59:59.123456', '1000-01-01'),"
                 "(32767, 2147483647, 9223372036854775807, 0, -0.000000000000000000000000000001, 3.40282e38, "
                 "0.30000000000000004, b'0', '', ' NULL ', x'', '1999-12-31 00:00:00', '9999-12-31'),"
                 "(null, null, null, null, null, null, null, null, null, null, null, null, null)";
        },
        {ado::VariantKind::I2, ado::VariantKind::I4, ado::VariantKind::I8, ado::VariantKind::UI8,
         ado::VariantKind::Decimal, ado::VariantKind::R4, ado::VariantKind::R8, ado::VariantKind::Bool,
         ado::VariantKind::String, ado::VariantKind::Binary, ado::VariantKind::Date}};
    // Any backend other than MariaDb gets the PostgreSQL description.
    return GetParam() == vantrel::test::Backend::MariaDb ? mariaDb : postgres;
  }
};

TEST_P(ServerScriptTest, InsertLinesRecreateTheRowsOfEveryValueKind) {
  const char* odbc = std::getenv(Kinds().odbcVariable);
  if (odbc == nullptr || *odbc == '\0') GTEST_SKIP() << "no test server (" << Kinds().odbcVariable << " is not set)";
  CAdoDatabase db;
  ASSERT_EQ(db.ConnectODBC(odbc, "", "", ""), 1) << db.GetError();
  std::ostringstream name;
  name << "gen_kinds_" << getpid();
  const std::string table = name.str();
  auto exec = [&db](const std::string& sql) {
    db.ExecSQL(sql.c_str());
    EXPECT_STREQ(db.GetError(), "") << sql;
  };
  // The drop clears a table left behind by an earlier run that stopped before its final drop.
  exec("drop table if exists " + table);
  exec(Kinds().create(table));
  exec(Kinds().insert(table));

  // The first option keeps the id values, so all three rows can be compared column for column.
  const Generated run = Generate(db, {true, false, false}, {table});
  ASSERT_EQ(InsertLines(run.script).size(), 3u) << run.script;
  std::set<ado::VariantKind> kinds;
  // The read-back query uses the server's own identifier quote, while the script's lines use
  // brackets.
  const char quote = db.IdentifierQuote();
  ExpectInsertsRecreate(db, "SELECT * FROM " + std::string(1, quote) + table + quote, run.script, &kinds);
  // The server's types reach every kind the script writes in its own way.
  for (ado::VariantKind kind : Kinds().kinds) {
    EXPECT_TRUE(kinds.contains(kind)) << "no value of kind " << static_cast<int>(kind);
  }
  exec("drop table " + table);
}

// The suite runs once per backend, and BackendName names each instance.
INSTANTIATE_TEST_SUITE_P(Backends, ServerScriptTest,
                         testing::Values(vantrel::test::Backend::Postgres, vantrel::test::Backend::MariaDb),
                         vantrel::test::BackendName);

}  // namespace
