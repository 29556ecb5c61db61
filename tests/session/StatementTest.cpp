// Statement kinds, ExecSQL and the record-set operations against the scripted
// SQL Server, GetFieldValue's rules and the reserved-word sets.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "db/AdoDatabase.h"
#include "db/ReservedWords.h"
#include "db/ado/Recordset.h"
#include "tests/support/db/ScriptedProvider.h"

namespace {

using testing::HasSubstr;
using vantrel::test::ScriptedProvider;

// Builds one column description for a scripted result. Every column built here carries
// adFldMayBeNull, so each of them may hold the Null values that the scripted rows below put in
// them.
ado::FieldInfo Field(const char* name, int type) {
  ado::FieldInfo field;
  field.name = name;
  field.type = type;
  field.attributes = ado::adFldMayBeNull;
  return field;
}

// One input to CheckCommandType, paired with the kind it must return for that text.
struct KindCase {
  const char* sql;
  int kind;
};

// The table fixes the matching rules. Leading ASCII white space is skipped and case is ignored. A
// keyword must be a prefix with at least one more character after it, so "SELECT" and "DROP" alone
// give -1 while "selectx" gives 1. Comments and WITH are not looked through, and null, empty or
// blank text gives -1. The expected kinds are 1 for select, 0 for statements such as insert,
// update, delete, drop, create, alter, truncate, restore and remove, and -1 for anything else.
TEST(CheckCommandTypeTest, PrefixMatchAfterLeadingWhiteSpace) {
  const std::vector<KindCase> cases = {
      {"  select * from t", 1},
      {"SELECT", -1},  // exactly a keyword: not recognised
      {"selectx", 1},  // no word boundary
      {"Select\r\n* from t", 1},
      {"EXEC sp_who", -1},
      {"truncate table t", 0},
      {"", -1},
      {"   ", -1},
      {nullptr, -1},
      {"\t\r\n\v\f insert into t values (1)", 0},
      {"Delete from t", 0},
      {"update t set a = 1", 0},
      {"drop table t", 0},
      {"DROP", -1},
      {"remove x", 0},
      {"create table t (a int)", 0},
      {"restore database d from disk = 'x'", 0},
      {"alter table t add b int", 0},
      {"with x as (select 1) select * from x", -1},
      {"ｓｅｌｅｃｔ 1", -1},  // full-width letters are not ASCII
      {"select名前 from 顧客", 1},
      {"/* c */ select 1", -1},
  };
  // The session is never connected, because these checks need nothing but the text.
  CAdoDatabase db;
  for (const KindCase& c : cases) {
    // The failure message names the case; a null sql prints as "(null)" because streaming a null
    // char pointer is undefined.
    EXPECT_EQ(db.CheckCommandType(c.sql), c.kind) << (c.sql != nullptr ? c.sql : "(null)");
  }
}

// Gives each test a connected SQL Server session with two scripted queries. m_provider is declared
// before m_db, so the provider is built before the session and destroyed after it.
class StatementTest : public testing::Test {
 protected:
  void SetUp() override {
    // The test stops here, showing GetError's text, when ConnectSqlServer returns anything but 1.
    ASSERT_EQ(m_db.ConnectSqlServer("srv01", "sa", "pw", "sales"), 1) << m_db.GetError();
    // Scripts two rows: the first has a Null note and the second a name with an apostrophe. The
    // tests below read these rows by name and by position.
    m_provider.AnswerRows("select id, name, note from t",
                          {Field("id", ado::adInteger), Field("name", ado::adVarWChar), Field("note", ado::adVarWChar)},
                          {{ado::Variant::FromI4(1), ado::Variant::FromString("テスト太郎"), ado::Variant::MakeNull()},
                           {ado::Variant::FromI4(2), ado::Variant::FromString("O'Brien"),
                            ado::Variant::FromString("x")}});
    // A result with one integer column and no rows, used wherever an empty record set is needed.
    m_provider.AnswerRows("select id from t where 1 = 0", {Field("id", ado::adInteger)}, {});
  }

  ScriptedProvider m_provider;
  CAdoDatabase m_db;
};

// The recorded statements must equal the texts exactly, with their leading tabs, spaces and
// trailing CR LF kept. Every statement, whether from ExecSQL, OpenRecordSet or OpenEditRecordSet,
// runs with a time-out of 30.
TEST_F(StatementTest, TextReachesTheDatabaseUnchangedWithThirtySecondTimeOut) {
  const std::vector<std::string> texts = {"  select id from t where 1 = 0", "select id from t where 1 = 0 \r\n",
                                          "\tinsert into t values (3, 'x', null)"};
  // Each text is scripted under its exact form, since the texts differ from SetUp's answers only
  // in white space.
  for (const std::string& text : texts) m_provider.AnswerNoResult(text);
  for (const std::string& text : texts) m_db.ExecSQL(text.c_str());
  EXPECT_EQ(m_provider.Statements(), texts);
  EXPECT_EQ(m_provider.LastTimeout(), 30);

  // ClearRecords empties the recorded statement list, so the second comparison sees only the two
  // opens.
  m_provider.ClearRecords();
  m_db.OpenRecordSet("select id, name, note from t");
  m_db.OpenEditRecordSet("select id from t where 1 = 0");
  EXPECT_EQ(m_provider.Statements(),
            (std::vector<std::string>{"select id, name, note from t", "select id from t where 1 = 0"}));
  EXPECT_EQ(m_provider.LastTimeout(), 30);
}

// ExecSQL's return value follows the kind CheckCommandType gives the text: null for 0, the rows
// for 1, and a record set that may be open or closed for -1.
TEST_F(StatementTest, ExecSqlResultDependsOnTheKind) {
  // Kind 0: null even when it succeeds, and no error.
  m_provider.AnswerNoResult("insert into t values (3, 'x', null)");
  EXPECT_EQ(m_db.ExecSQL("insert into t values (3, 'x', null)"), nullptr);
  // With a null return value, an empty GetError is the only sign of success; the next test shows a
  // failure filling it.
  EXPECT_STREQ(m_db.GetError(), "");

  // Kind 1: the rows.
  RecordsetPtr rows = m_db.ExecSQL("select id, name, note from t");
  ASSERT_NE(rows, nullptr) << m_db.GetError();
  EXPECT_TRUE(rows->IsOpen());
  EXPECT_EQ(m_db.GetFieldValue(rows, "name").ToString(), "テスト太郎");

  // Kind -1: a record set, closed when the statement produced none.
  m_provider.AnswerNoResult("exec sp_noop");
  // "exec" is kind -1, so a record set object comes back even when the statement gives no rows,
  // and IsOpen is what tells the two cases apart.
  RecordsetPtr closed = m_db.ExecSQL("exec sp_noop");
  ASSERT_NE(closed, nullptr) << m_db.GetError();
  EXPECT_FALSE(closed->IsOpen());
  EXPECT_STREQ(m_db.GetError(), "");

  // The same kind -1 with a result: the record set is open and already on the row whose spid is
  // 51.
  m_provider.AnswerRows("exec sp_who", {Field("spid", ado::adSmallInt)}, {{ado::Variant::FromI2(51)}});
  RecordsetPtr who = m_db.ExecSQL("exec sp_who");
  ASSERT_NE(who, nullptr) << m_db.GetError();
  EXPECT_EQ(m_db.GetFieldValue(who, "spid").AsInt64(), 51);
}

// Every entry point returns null for a failing statement and puts the database's message in
// GetError. HasSubstr lets the session add text around that message.
TEST_F(StatementTest, FailingStatementsGiveNullAndTheDatabaseMessage) {
  m_provider.AnswerError("insert into t values (1, 'dup', null)",
                         "Violation of PRIMARY KEY constraint 'PK_t'. Cannot insert duplicate key.");
  m_provider.AnswerError("select nothing from nowhere", "Invalid object name 'nowhere'.");

  EXPECT_EQ(m_db.ExecSQL("insert into t values (1, 'dup', null)"), nullptr);
  EXPECT_THAT(m_db.GetError(), HasSubstr("Violation of PRIMARY KEY constraint 'PK_t'."));
  EXPECT_EQ(m_db.OpenRecordSet("select nothing from nowhere"), nullptr);
  EXPECT_THAT(m_db.GetError(), HasSubstr("Invalid object name 'nowhere'."));
  EXPECT_EQ(m_db.OpenEditRecordSet("select nothing from nowhere"), nullptr);
  EXPECT_THAT(m_db.GetError(), HasSubstr("Invalid object name 'nowhere'."));
  EXPECT_EQ(m_db.ExecSQL("select nothing from nowhere"), nullptr);
  EXPECT_THAT(m_db.GetError(), HasSubstr("Invalid object name 'nowhere'."));
}

// GetFieldValue reads the current row. A Null with an empty error is an SQL NULL, and a Null with
// a non-empty error is a failed read, so GetError is the only way to tell them apart.
TEST_F(StatementTest, FieldValueRules) {
  RecordsetPtr rows = m_db.OpenRecordSet("select id, name, note from t");
  ASSERT_NE(rows, nullptr) << m_db.GetError();

  EXPECT_EQ(m_db.GetFieldValue(rows, "id").AsInt64(), 1);
  // An SQL NULL is Null without an error.
  EXPECT_TRUE(m_db.GetFieldValue(rows, "note").IsNull());
  EXPECT_STREQ(m_db.GetError(), "");

  // A field the record set does not have: Null and an error.
  EXPECT_TRUE(m_db.GetFieldValue(rows, "missing").IsNull());
  EXPECT_STRNE(m_db.GetError(), "");
  // A null field name fails in the same way as a name the record set does not have.
  EXPECT_TRUE(m_db.GetFieldValue(rows, nullptr).IsNull());
  EXPECT_STRNE(m_db.GetError(), "");

  // MoveNext returns true when it lands on a row, here the second one.
  ASSERT_TRUE(rows->MoveNext());
  EXPECT_EQ(m_db.GetFieldValue(rows, "name").ToString(), "O'Brien");
  EXPECT_STREQ(m_db.GetError(), "");

  // Past the last row there is no current row.
  rows->MoveNext();
  // The second MoveNext goes past the second and last row, so there is no current row to read.
  ASSERT_TRUE(rows->IsEOF());
  EXPECT_TRUE(m_db.GetFieldValue(rows, "id").IsNull());
  EXPECT_STRNE(m_db.GetError(), "");

  // A record set known to be empty gives Null without an error.
  RecordsetPtr empty = m_db.OpenRecordSet("select id from t where 1 = 0");
  ASSERT_NE(empty, nullptr) << m_db.GetError();
  // The empty case is checked only when RecordCount reports 0; for any other count the test makes
  // no claim.
  if (empty->RecordCount() == 0) {
    EXPECT_TRUE(m_db.GetFieldValue(empty, "id").IsNull());
    EXPECT_STREQ(m_db.GetError(), "");
  }
}

// Columns of one name, or of names that differ only in case: a read by
// position gives each its own value, where a read by name finds the first.
TEST_F(StatementTest, FieldValueByPositionKeepsEveryColumnsOwnValue) {
  m_provider.AnswerRows("select 1 as c, -7 as c, 3 as C",
                        {Field("c", ado::adInteger), Field("c", ado::adInteger), Field("C", ado::adInteger)},
                        {{ado::Variant::FromI4(1), ado::Variant::FromI4(-7), ado::Variant::FromI4(3)},
                         {ado::Variant::FromI4(4), ado::Variant::MakeNull(), ado::Variant::FromI4(6)}});
  RecordsetPtr rows = m_db.OpenRecordSet("select 1 as c, -7 as c, 3 as C");
  ASSERT_NE(rows, nullptr) << m_db.GetError();
  // "C" matches the first column, named "c", so a lookup by name ignores case and takes the first
  // match, giving 1 rather than the third column's 3.
  EXPECT_EQ(m_db.GetFieldValue(rows, "C").AsInt64(), 1) << "by name: the first of that name, in any case";

  // One variant for every read, as the result grid reads.
  ado::Variant value = ado::Variant::FromString("previous");
  const std::vector<std::vector<std::string>> expected = {{"1", "-7", "3"}, {"4", "(null)", "6"}};
  for (const std::vector<std::string>& row : expected) {
    for (long k = 0; k < 3; ++k) {
      // ReadFieldValue fills the caller's variant and returns true. GetFieldValue by position
      // returns a copy, and both must give the column's own value.
      ASSERT_TRUE(m_db.ReadFieldValue(rows, k, value)) << m_db.GetError();
      EXPECT_STREQ(m_db.GetError(), "");
      EXPECT_EQ(value.IsNull() ? std::string("(null)") : value.ToString(), row[static_cast<std::size_t>(k)]) << k;
      const ado::Variant copy = m_db.GetFieldValue(rows, k);
      EXPECT_EQ(copy.IsNull() ? std::string("(null)") : copy.ToString(), row[static_cast<std::size_t>(k)]) << k;
    }
    // After the first row this moves to the second, and after the second it reaches EOF, which is
    // checked below.
    rows->MoveNext();
  }
  EXPECT_TRUE(rows->IsEOF());
}

// Three record sets on one query: atEnd is run past its last row, closed is closed, and current
// stays on its first row.
TEST_F(StatementTest, FieldValueByPositionFailsAsByNameDoes) {
  RecordsetPtr atEnd = m_db.OpenRecordSet("select id, name, note from t");
  ASSERT_NE(atEnd, nullptr) << m_db.GetError();
  while (!atEnd->IsEOF()) atEnd->MoveNext();
  RecordsetPtr closed = m_db.OpenRecordSet("select id, name, note from t");
  ASSERT_NE(closed, nullptr) << m_db.GetError();
  closed->Close();
  RecordsetPtr current = m_db.OpenRecordSet("select id, name, note from t");
  ASSERT_NE(current, nullptr) << m_db.GetError();

  // No record set: Null and a failure, with the empty error text a read by
  // name gives too.
  ado::Variant none = ado::Variant::FromI4(99);
  EXPECT_FALSE(m_db.ReadFieldValue(nullptr, 0L, none));
  EXPECT_TRUE(none.IsNull());

  // The query has three columns, so the valid positions are 0 to 2 and the positions -1 and 3 fall
  // outside.
  struct Case {
    const char* what;
    RecordsetPtr recordset;
    long index;
  } cases[] = {
      {"before the first field", current, -1},
      {"past the last field", current, 3},
      {"no current row", atEnd, 0},
      {"closed", closed, 0},
  };
  for (const Case& c : cases) {
    // A fresh non-null value in each case shows that this particular failure wrote Null.
    ado::Variant value = ado::Variant::FromI4(99);
    EXPECT_FALSE(m_db.ReadFieldValue(c.recordset, c.index, value)) << c.what;
    EXPECT_TRUE(value.IsNull()) << c.what;
    EXPECT_STRNE(m_db.GetError(), "") << c.what;
    EXPECT_TRUE(m_db.GetFieldValue(c.recordset, c.index).IsNull()) << c.what;
    EXPECT_STRNE(m_db.GetError(), "") << c.what;
  }
  // A good read after a failed one clears the error.
  EXPECT_EQ(m_db.GetFieldValue(current, 1L).ToString(), "テスト太郎");
  EXPECT_STREQ(m_db.GetError(), "");

  // A record set known to be empty gives Null without an error, as by name.
  RecordsetPtr empty = m_db.OpenRecordSet("select id from t where 1 = 0");
  ASSERT_NE(empty, nullptr) << m_db.GetError();
  if (empty->RecordCount() == 0) {
    EXPECT_TRUE(m_db.GetFieldValue(empty, 0L).IsNull());
    EXPECT_STREQ(m_db.GetError(), "");
  }
}

// ---- reserved words ------------------------------------------------------

TEST(ReservedWordsTest, TablesHaveTheirCountsOfDistinctUpperCaseWords) {
  // A table passes when its size matches, the set of its words is just as large (so no word
  // appears twice), and no word contains an ASCII lower-case letter.
  const auto check = [](std::span<const std::string_view> words, size_t count) {
    EXPECT_EQ(words.size(), count);
    std::set<std::string_view> distinct(words.begin(), words.end());
    EXPECT_EQ(distinct.size(), count);
    for (std::string_view word : words) {
      for (char c : word) EXPECT_FALSE(c >= 'a' && c <= 'z') << word;
    }
  };
  check(kormdb::SqlServerReservedWords(), 174);
  check(kormdb::OdbcReservedWords(), 235);
}

struct ReserveCase {
  const char* word;
  int sqlServer;
  int odbc;
};

class ReserveTest : public testing::Test {
 protected:
  // The provider is built with four connection-string prefixes, one for each kind of database the
  // tests connect to.
  ScriptedProvider m_provider{{"Provider=SQLOLEDB", "ODBC;", "Provider=Microsoft.Jet.OLEDB.4.0", "Provider=MSDAORA"}};
};

TEST_F(ReserveTest, WordIsReservedOnlyForItsDatabaseType) {
  // access and oracle connect, and none never connects; every case expects 0 from these three.
  CAdoDatabase sqlServer, odbc, access, oracle, none;
  ASSERT_EQ(sqlServer.ConnectSqlServer("s", "u", "p", "d"), 1);
  ASSERT_EQ(odbc.ConnectODBC("s", "u", "p", "d"), 1);
  ASSERT_EQ(access.ConnectAccess("/x.mdb", "Microsoft.Jet.OLEDB.4.0"), 1);
  ASSERT_EQ(oracle.ConnectOracle("s", "u", "p"), 1);

  // A match must cover the whole word and ignores ASCII case, so padding spaces or an extra letter
  // give 0. DUMMY and identity_insert are reserved only for SQL Server, TRUE and End-Exec only for
  // ODBC, and non-ASCII, empty and null words give 0.
  const std::vector<ReserveCase> cases = {
      {"select", 1, 1},     {"SELECT", 1, 1},      {"DUMMY", 1, 0},         {"dummy", 1, 0},
      {"TRUE", 0, 1},       {"true", 0, 1},        {" SELECT", 0, 0},       {"SELECT ", 0, 0},
      {"End-Exec", 0, 1},   {"identity_insert", 1, 0}, {"SELECTS", 0, 0},   {"", 0, 0},
      {"ｓｅｌｅｃｔ", 0, 0}, {"顧客", 0, 0},       {nullptr, 0, 0},
  };
  for (const ReserveCase& c : cases) {
    SCOPED_TRACE(c.word != nullptr ? c.word : "(null)");
    // Only zero against non-zero is specified, so both sides are compared as booleans.
    EXPECT_EQ(sqlServer.IsReserve(c.word) != 0, c.sqlServer != 0);
    EXPECT_EQ(odbc.IsReserve(c.word) != 0, c.odbc != 0);
    EXPECT_EQ(access.IsReserve(c.word), 0);
    EXPECT_EQ(oracle.IsReserve(c.word), 0);
    EXPECT_EQ(none.IsReserve(c.word), 0);
  }
}

TEST_F(ReserveTest, EveryTableWordIsFoundInAnyCase) {
  CAdoDatabase sqlServer, odbc;
  ASSERT_EQ(sqlServer.ConnectSqlServer("s", "u", "p", "d"), 1);
  ASSERT_EQ(odbc.ConnectODBC("s", "u", "p", "d"), 1);
  // Lower-cases ASCII letters only, which is all that the upper-case check above allows the tables
  // to contain.
  const auto lower = [](std::string_view word) {
    std::string text(word);
    for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
  };
  // Every table word, written in lower case, must be found, so the case-insensitive lookup holds
  // across the whole table and not only the sample cases.
  for (std::string_view word : kormdb::SqlServerReservedWords()) {
    EXPECT_NE(sqlServer.IsReserve(lower(word).c_str()), 0) << word;
  }
  for (std::string_view word : kormdb::OdbcReservedWords()) {
    EXPECT_NE(odbc.IsReserve(lower(word).c_str()), 0) << word;
  }
}

TEST_F(ReserveTest, SessionsHaveIndependentSets) {
  auto first = std::make_unique<CAdoDatabase>();
  CAdoDatabase second;
  ASSERT_EQ(first->ConnectSqlServer("s", "u", "p", "d"), 1);
  ASSERT_EQ(second.ConnectSqlServer("s", "u", "p", "d"), 1);
  // The first session is destroyed before the second is asked, so the second's set cannot depend
  // on the first session's lifetime.
  first.reset();
  EXPECT_NE(second.IsReserve("select"), 0);
  EXPECT_NE(second.IsReserve("writetext"), 0);
}

}  // namespace
