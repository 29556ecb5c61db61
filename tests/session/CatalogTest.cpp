// Catalog queries against the scripted SQL Server: the exact statements the
// session sends, the table map and its kinds, and the column records.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/AdoDatabase.h"
#include "db/ado/Recordset.h"
#include "tests/support/db/ScriptedProvider.h"

namespace {

using testing::HasSubstr;
using vantrel::test::ScriptedProvider;

// The provider is declared before the session, so it is constructed first and destroyed after it.
class CatalogTest : public testing::Test {
 protected:
  // Every test starts from a connected SQL Server session; a failed connect aborts the test before
  // its body runs.
  void SetUp() override { ASSERT_EQ(m_db.ConnectSqlServer("srv01", "sa", "pw", "sales"), 1) << m_db.GetError(); }

  // Reads one field from the current row to the end of the rowset, leaving it at EOF. A null
  // rowset gives an empty vector.
  std::vector<std::string> ReadAll(const RecordsetPtr& rows, const char* field) {
    std::vector<std::string> values;
    for (; rows && !rows->IsEOF(); rows->MoveNext()) values.push_back(m_db.GetFieldValue(rows, field).ToString());
    return values;
  }

  ScriptedProvider m_provider;
  CAdoDatabase m_db;
};

TEST_F(CatalogTest, GetDatabasesRunsSpDatabases) {
  m_provider.ScriptDatabases({"master", "売上管理", "tempdb"});
  RecordsetPtr databases = m_db.GetDatabases();
  ASSERT_NE(databases, nullptr) << m_db.GetError();
  // Statements() records what the session sent, so this pins down the exact text: one call, with
  // no extra catalog queries.
  EXPECT_EQ(m_provider.Statements(), std::vector<std::string>{"sp_databases"});
  EXPECT_EQ(m_provider.LastTimeout(), 30);
  EXPECT_EQ(ReadAll(databases, "DATABASE_NAME"), (std::vector<std::string>{"master", "売上管理", "tempdb"}));

  // After the scripted error, the same call gives no rowset, and GetError carries the provider's
  // message.
  m_provider.AnswerError("sp_databases", "Could not find stored procedure 'sp_databases'.");
  EXPECT_EQ(m_db.GetDatabases(), nullptr);
  EXPECT_THAT(m_db.GetError(), HasSubstr("Could not find stored procedure 'sp_databases'."));
}

// Each case expects the name inside single quotes with every quote doubled. For example, "O'Brien"
// becomes 'O''Brien', and "a''b" becomes 'a''''b'. The injection case therefore stays one literal.
TEST_F(CatalogTest, GetColumnsPassesTheNameAsAQuotedLiteral) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"orders", "sp_columns @table_name = 'orders'"},
      {"O'Brien", "sp_columns @table_name = 'O''Brien'"},
      {"a''b", "sp_columns @table_name = 'a''''b'"},
      {"x'; drop table t; --", "sp_columns @table_name = 'x''; drop table t; --'"},
      {"顧客", "sp_columns @table_name = '顧客'"},
  };
  for (const auto& [table, statement] : cases) {
    SCOPED_TRACE(table);
    // Clearing per case leaves only this case's statement in Statements(), so the equality below
    // checks a single send.
    m_provider.ClearRecords();
    m_provider.ScriptColumns(table, {"id", "名前"});
    RecordsetPtr columns = m_db.GetColumns(table.c_str());
    ASSERT_NE(columns, nullptr) << m_db.GetError();
    EXPECT_EQ(m_provider.Statements(), std::vector<std::string>{statement});
    EXPECT_EQ(ReadAll(columns, "COLUMN_NAME"), (std::vector<std::string>{"id", "名前"}));
  }
}

// The second half checks that a closed session answers nullptr without setting an error and
// without sending anything.
TEST_F(CatalogTest, GetProceduresQueriesSysobjectsOnlyWhenConnected) {
  m_provider.ScriptProcedures({"usp_daily", "集計"});
  RecordsetPtr procedures = m_db.GetProcedures();
  ASSERT_NE(procedures, nullptr) << m_db.GetError();
  EXPECT_EQ(m_provider.Statements(), std::vector<std::string>{"select name from sysobjects where xtype='P'"});
  EXPECT_EQ(ReadAll(procedures, "name"), (std::vector<std::string>{"usp_daily", "集計"}));

  ASSERT_EQ(m_db.Close(), 1);
  m_provider.ClearRecords();
  EXPECT_EQ(m_db.GetProcedures(), nullptr);
  EXPECT_STREQ(m_db.GetError(), "");
  EXPECT_TRUE(m_provider.Statements().empty());
}

// Expected mapping: "TABLE", "T", "U", the empty type and a null type give kind 1; "SYSTEM TABLE"
// gives 2; "VIEW" and "V" give 3. Every other text gives 0, including lowercase "table", so
// matching is case-sensitive.
TEST_F(CatalogTest, TableKindsFollowTheReportedType) {
  const std::vector<std::pair<std::string, const char*>> tables = {
      {"t_table", "TABLE"}, {"t_t", "T"},           {"t_u", "U"},          {"t_empty", ""},
      {"t_null", nullptr},  {"s_system", "SYSTEM TABLE"}, {"v_view", "VIEW"}, {"v_v", "V"},
      {"a_access", "ACCESS TABLE"}, {"l_lower", "table"}, {"o_system_view", "SYSTEM VIEW"}, {"顧客", "TABLE"},
  };
  const std::vector<std::pair<std::string, int>> kinds = {
      {"t_table", 1}, {"t_t", 1},      {"t_u", 1},        {"t_empty", 1},       {"t_null", 1},        {"s_system", 2},
      {"v_view", 3},  {"v_v", 3},      {"a_access", 0},   {"l_lower", 0},       {"o_system_view", 0}, {"顧客", 1},
  };
  m_provider.SetTables(ScriptedProvider::MakeTables(tables));

  // The table map is empty until GetTables has filled it, so the lookup finds nothing yet.
  EXPECT_EQ(m_db.GetTableInfo("t_table"), nullptr);  // before any GetTables
  RecordsetPtr rows = m_db.GetTables(nullptr);
  ASSERT_NE(rows, nullptr) << m_db.GetError();
  EXPECT_STREQ(m_db.GetError(), "");

  for (const auto& [name, kind] : kinds) {
    SCOPED_TRACE(name);
    tagTABLEINFO* info = m_db.GetTableInfo(name.c_str());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->nKind, kind);
    EXPECT_STREQ(info->szName, name.c_str());
    EXPECT_STREQ(info->szOwner, "");
    EXPECT_STREQ(info->szCatalog, "");
  }
  // Lookups compare names exactly: the uppercase spelling and a null name both find nothing.
  EXPECT_EQ(m_db.GetTableInfo("T_TABLE"), nullptr);
  EXPECT_EQ(m_db.GetTableInfo(nullptr), nullptr);

  // The caller gets the rowset read anew, from its first row.
  std::vector<std::string> names = ReadAll(rows, "TABLE_NAME");
  // GetTables has already walked the rows to fill the map. This count shows the caller still reads
  // all 12 rows from the start.
  ASSERT_EQ(names.size(), tables.size());
  EXPECT_EQ(names.front(), "t_table");
}

// Rows that share a name overwrite each other, so "dup" keeps the VIEW row's kind 3. A
// 300-character name is stored cut to 255 characters. Each GetTables replaces the whole map, and
// Close empties it.
TEST_F(CatalogTest, TableMapKeepsTheLastRowOfANameAndIsRefilled) {
  const std::string longName(300, 'n');
  m_provider.SetTables(ScriptedProvider::MakeTables({{"dup", "TABLE"}, {"dup", "VIEW"}, {"old", "TABLE"}, {longName, "TABLE"}}));
  ASSERT_NE(m_db.GetTables(""), nullptr) << m_db.GetError();
  ASSERT_NE(m_db.GetTableInfo("dup"), nullptr);
  EXPECT_EQ(m_db.GetTableInfo("dup")->nKind, 3);
  tagTABLEINFO* longInfo = m_db.GetTableInfo(longName.c_str());
  ASSERT_NE(longInfo, nullptr);
  EXPECT_EQ(std::strlen(longInfo->szName), 255u);

  m_provider.SetTables(ScriptedProvider::MakeTables({{"new", "TABLE"}}));
  ASSERT_NE(m_db.GetTables(""), nullptr) << m_db.GetError();
  EXPECT_EQ(m_db.GetTableInfo("old"), nullptr);
  EXPECT_NE(m_db.GetTableInfo("new"), nullptr);

  ASSERT_EQ(m_db.Close(), 1);
  EXPECT_EQ(m_db.GetTableInfo("new"), nullptr);
}

// Builds a schema field marked as possibly null, with the given name and ADO type.
ado::FieldInfo SchemaField(const char* name, int type) {
  ado::FieldInfo field;
  field.name = name;
  field.type = type;
  field.attributes = ado::adFldMayBeNull;
  return field;
}

// The nullable and length values are Variants, so cases can give a bool, null, integer or double.
// Each kind goes through a different conversion.
struct ColumnRow {
  const char* table;
  const char* column;
  ado::Variant nullable;
  int type;
  ado::Variant length;
};

// Gives eight fields per row, and values holds the rows one after another in that field order.
// ORDINAL_POSITION counts 1, 2, 3 and so on across all rows, including rows of other tables.
ado::provider::Rowset ColumnsRowset(const std::vector<ColumnRow>& rows) {
  ado::provider::Rowset rowset;
  rowset.fields = {SchemaField("TABLE_CATALOG", ado::adVarWChar), SchemaField("TABLE_SCHEMA", ado::adVarWChar),
                   SchemaField("TABLE_NAME", ado::adVarWChar),    SchemaField("COLUMN_NAME", ado::adVarWChar),
                   SchemaField("ORDINAL_POSITION", ado::adInteger), SchemaField("IS_NULLABLE", ado::adBoolean),
                   SchemaField("DATA_TYPE", ado::adSmallInt),     SchemaField("CHARACTER_MAXIMUM_LENGTH", ado::adBigInt)};
  int position = 1;
  for (const ColumnRow& row : rows) {
    rowset.values.push_back(ado::Variant::FromString("sales"));
    rowset.values.push_back(ado::Variant::FromString("dbo"));
    rowset.values.push_back(ado::Variant::FromString(row.table));
    rowset.values.push_back(ado::Variant::FromString(row.column));
    rowset.values.push_back(ado::Variant::FromI4(position++));
    rowset.values.push_back(row.nullable);
    rowset.values.push_back(ado::Variant::FromI2(static_cast<std::int16_t>(row.type)));
    rowset.values.push_back(row.length);
  }
  return rowset;
}

TEST_F(CatalogTest, GetColumnInfoCollectsTheTablesColumnsInSchemaOrder) {
  const ado::Variant yes = ado::Variant::FromBool(true);
  const ado::Variant no = ado::Variant::FromBool(false);
  const ado::Variant null = ado::Variant::MakeNull();
  m_provider.SetColumns(ColumnsRowset({
      {"other", "x", yes, ado::adInteger, null},
      {"顧客", "id", no, ado::adInteger, null},
      {"顧客", "名前", yes, ado::adVarWChar, ado::Variant::FromI8(40)},
      {"other", "y", yes, ado::adInteger, null},
      {"顧客", "code", no, ado::adChar, ado::Variant::FromR8(12.9)},
      {"顧客", "memo", yes, ado::adLongVarWChar, ado::Variant::FromI8(4294967295LL)},
  }));

  std::unique_ptr<CColumnInfo> columns(m_db.GetColumnInfo("顧客"));
  ASSERT_NE(columns, nullptr) << m_db.GetError();
  ASSERT_EQ(columns->GetSize(), 4);
  struct Expected {
    const char* name;
    int type;
    int nullable;
    int length;
  };
  const Expected expected[] = {{"id", ado::adInteger, 0, 0},
                               {"名前", ado::adVarWChar, 1, 40},
                               {"code", ado::adChar, 0, 12},
                               {"memo", ado::adLongVarWChar, 1, INT_MAX}};
  for (int i = 0; i < columns->GetSize(); ++i) {
    SCOPED_TRACE(i);
    const tagCOLUMNINFO* info = columns->GetInfo(i);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->szName, expected[i].name);
    EXPECT_EQ(info->nType, expected[i].type);
    EXPECT_EQ(info->bNullable, expected[i].nullable);
    EXPECT_EQ(info->nLength, expected[i].length);
    EXPECT_EQ(info->bKey, 0);
  }
  // Index 4, one past the last column, and index -1 both give nullptr instead of reading out of
  // range.
  EXPECT_EQ(columns->GetInfo(4), nullptr);
  EXPECT_EQ(columns->GetInfo(-1), nullptr);

  // The table name must match exactly. An unknown table or a null name gives no CColumnInfo.
  EXPECT_EQ(m_db.GetColumnInfo("OTHER"), nullptr);  // case-sensitive
  EXPECT_EQ(m_db.GetColumnInfo("missing"), nullptr);
  EXPECT_EQ(m_db.GetColumnInfo(nullptr), nullptr);
}

// Changing the struct after the first AddInfo leaves the stored record unchanged, which shows
// AddInfo copies it. A null pointer adds nothing, so the size stays 2.
TEST(ColumnInfoTest, AddInfoStoresACopy) {
  CColumnInfo columns;
  EXPECT_EQ(columns.GetSize(), 0);
  tagCOLUMNINFO info{};
  std::strcpy(info.szName, "first");
  info.nType = ado::adInteger;
  columns.AddInfo(&info);
  std::strcpy(info.szName, "second");
  info.nLength = 10;
  columns.AddInfo(&info);
  columns.AddInfo(nullptr);

  ASSERT_EQ(columns.GetSize(), 2);
  EXPECT_STREQ(columns.GetInfo(0)->szName, "first");
  EXPECT_EQ(columns.GetInfo(0)->nLength, 0);
  EXPECT_STREQ(columns.GetInfo(1)->szName, "second");
  EXPECT_NE(columns.GetInfo(0), &info);
}

}  // namespace
