// The record set and connection mechanics over a small scripted provider
// registered for the prefix "scripted:", so that block boundaries, failing
// fetches and the session's lifetime can be set up exactly.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/ado/Command.h"
#include "db/ado/Connection.h"
#include "db/ado/DataTypes.h"
#include "db/ado/Provider.h"
#include "db/ado/Recordset.h"
#include "tests/ado/TestDatabase.h"

namespace ado {
namespace {

// Counters shared by the fixture and the scripted provider's objects, so tests can see lifetimes.
// cursorsAlive rises in each CountingCursor constructor and falls in its destructor,
// sessionDestroyed is set by ~ScriptedSession, and sessionCloses and cancels count the Close and
// Cancel calls.
struct ScriptState {
  int cursorsAlive = 0;
  int sessionCloses = 0;
  bool sessionDestroyed = false;
  int cancels = 0;
};

// Rows n = 1..rows with the columns n, N (a second field of the same name
// but another case) and label; fails when asked for row failAt.
class CountingCursor : public provider::Cursor {
 public:
  // n is the key column, and "N" repeats its name in another case so the lookup tests can show
  // which field wins; label may be null.
  CountingCursor(std::shared_ptr<ScriptState> state, size_t rows, size_t failAt)
      : m_state(std::move(state)), m_rows(rows), m_failAt(failAt) {
    ++m_state->cursorsAlive;
    FieldInfo n;
    n.name = "n";
    n.type = adInteger;
    n.isKeyColumn = true;
    FieldInfo shadow;
    shadow.name = "N";
    shadow.type = adVarWChar;
    FieldInfo label;
    label.name = "label";
    label.type = adVarWChar;
    label.attributes = adFldMayBeNull;
    m_fields = {n, shadow, label};
  }
  ~CountingCursor() override { --m_state->cursorsAlive; }

  const std::vector<FieldInfo>& Fields() const override { return m_fields; }

  // Appends each row flat to out as three Variants in field order and returns the number of rows
  // added; with rows 5 and maxRows 2 the calls return 2, 2, 1, then 0. On reaching failAt it ends
  // the block early if rows were added, so the throw comes on the next call with nothing
  // delivered. "rows 1000 fail 700" thus yields rows 1 to 699 before the error.
  size_t FetchBlock(std::vector<Variant>& out, size_t maxRows) override {
    size_t delivered = 0;
    while (delivered < maxRows && m_next <= m_rows) {
      if (m_next == m_failAt) {
        if (delivered > 0) return delivered;
        throw Error("connection lost");
      }
      out.push_back(Variant::FromI4(static_cast<int>(m_next)));
      out.push_back(Variant::FromString("shadow"));
      // Even rows get a null label: row 2 is Null, row 3 is "row 3".
      out.push_back(m_next % 2 == 0 ? Variant::MakeNull() : Variant::FromString("row " + std::to_string(m_next)));
      ++m_next;
      ++delivered;
    }
    return delivered;
  }

 private:
  std::shared_ptr<ScriptState> m_state;
  std::vector<FieldInfo> m_fields;
  size_t m_rows;
  size_t m_failAt;
  // Starts at 1, so failAt 0, meaning no "fail" part, never matches.
  size_t m_next = 1;
};

// Statements: "rows N" or "rows N fail M" give rows, "none" gives no result,
// anything else fails with "bad statement".
class ScriptedSession : public provider::Session {
 public:
  explicit ScriptedSession(std::shared_ptr<ScriptState> state) : m_state(std::move(state)) {}
  ~ScriptedSession() override { m_state->sessionDestroyed = true; }

  std::string ProviderName() const override { return "Scripted"; }
  std::string Version() const override { return "1.0"; }
  // The long argument is ignored. sscanf counts conversions: "rows 2000" gives 1 and leaves failAt
  // at 0, "rows 5 fail 1" gives 2, and text without "rows" and a number gives none and throws.
  std::unique_ptr<provider::Cursor> Execute(const std::string& sql, long) override {
    size_t rows = 0;
    size_t failAt = 0;
    if (sql == "none") return nullptr;
    if (std::sscanf(sql.c_str(), "rows %zu fail %zu", &rows, &failAt) >= 1) {
      return std::make_unique<CountingCursor>(m_state, rows, failAt);
    }
    throw Error("bad statement");
  }
  // A complete rowset rather than a cursor: one TABLE_NAME column and three values, hence three
  // rows.
  provider::Rowset Tables() override {
    provider::Rowset rowset;
    FieldInfo name;
    name.name = "TABLE_NAME";
    rowset.fields = {name};
    rowset.values = {Variant::FromString("a"), Variant::FromString("b"), Variant::FromString("c")};
    return rowset;
  }
  // Always throws, so OpenSchema's error path can be checked.
  provider::Rowset Columns() override { throw Error("no columns here"); }
  void Cancel() noexcept override { ++m_state->cancels; }
  void Close() override { ++m_state->sessionCloses; }

 private:
  std::shared_ptr<ScriptState> m_state;
};

class RecordsetTest : public ::testing::Test {
 protected:
  // Registers a factory for "scripted:" that gives every session the same ScriptState through a
  // copy of the pointer captured by the lambda. Text containing "refuse" makes the factory throw,
  // which Open then reports.
  void SetUp() override {
    m_state = std::make_shared<ScriptState>();
    std::shared_ptr<ScriptState> state = m_state;
    m_token = provider::RegisterProvider("scripted:", [state](const std::string& text, long) {
      if (text.find("refuse") != std::string::npos) throw Error("refused");
      return std::unique_ptr<provider::Session>(new ScriptedSession(state));
    });
    m_connection = Connection::Create();
    // The leading blanks and the upper-case prefix still reach the scripted provider, so the
    // prefix match ignores both.
    ASSERT_TRUE(m_connection->Open("  SCRIPTED:test")) << m_connection->ErrorText();
  }
  // Removes SetUp's registration, identified by the token RegisterProvider returned.
  void TearDown() override { provider::UnregisterProvider(m_token); }

  std::shared_ptr<ScriptState> m_state;
  int m_token = 0;
  ConnectionPtr m_connection;
};

// Every row is read through MoveNext, and RecordCount is -1 for this result while rows stream.
TEST_F(RecordsetTest, StreamsAcrossBlocksUntilEof) {
  std::string error;
  RecordsetPtr rs = test::Execute(m_connection, "rows 2000", &error);
  ASSERT_TRUE(rs) << error;
  EXPECT_TRUE(rs->IsOpen());
  EXPECT_EQ(rs->RecordCount(), -1);
  long count = 0;
  long sum = 0;
  while (!rs->IsEOF()) {
    ++count;
    sum += static_cast<long>(rs->Collect("n").AsInt64());
    EXPECT_EQ(rs->ValueAt(2).IsNull(), count % 2 == 0);
    ASSERT_TRUE(rs->MoveNext()) << rs->ErrorText();
  }
  EXPECT_EQ(count, 2000);
  // 1 + 2 + ... + 2000 = 2000 * 2001 / 2 = 2001000, consistent with each n arriving once.
  EXPECT_EQ(sum, 2000L * 2001 / 2);
  // Past EOF, MoveNext returns false, Collect yields Null and ErrorText is set, all without
  // throwing.
  EXPECT_FALSE(rs->MoveNext());
  EXPECT_TRUE(rs->Collect("n").IsNull());
  EXPECT_FALSE(rs->ErrorText().empty());
  // The provider's statement goes as soon as the last row was read.
  EXPECT_EQ(m_state->cursorsAlive, 0);
}

// Rows 1 to 699 arrive before the cursor throws at 700. The failing MoveNext returns false, leaves
// the provider's message in ErrorText, sets EOF and releases the cursor.
TEST_F(RecordsetTest, FailedFetchSetsTheErrorAndEof) {
  RecordsetPtr rs = test::Execute(m_connection, "rows 1000 fail 700");
  ASSERT_TRUE(rs);
  long count = 0;
  bool moved = true;
  while (!rs->IsEOF() && moved) {
    ++count;
    moved = rs->MoveNext();
  }
  EXPECT_EQ(count, 699);
  EXPECT_FALSE(moved);
  EXPECT_EQ(rs->ErrorText(), "connection lost");
  EXPECT_TRUE(rs->IsEOF());
  EXPECT_EQ(m_state->cursorsAlive, 0);
}

// "rows 5 fail 1" throws on the very first FetchBlock, and Execute then returns null with that
// message, the same as for a statement the session rejects.
TEST_F(RecordsetTest, FailureInTheFirstBlockFailsTheCommand) {
  std::string error;
  EXPECT_EQ(test::Execute(m_connection, "rows 5 fail 1", &error), nullptr);
  EXPECT_EQ(error, "connection lost");
  EXPECT_EQ(test::Execute(m_connection, "garbage", &error), nullptr);
  EXPECT_EQ(error, "bad statement");
}

// "rows 0" is an open, empty result that still has its three fields and a count of 0. "none" gives
// a closed recordset rather than null, and Execute clears the error text it was given.
TEST_F(RecordsetTest, EmptyResultsAndStatementsWithoutRows) {
  RecordsetPtr empty = test::Execute(m_connection, "rows 0");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->IsOpen());
  EXPECT_TRUE(empty->IsEOF());
  EXPECT_EQ(empty->RecordCount(), 0);
  EXPECT_EQ(empty->FieldCount(), 3);

  std::string error = "not cleared";
  RecordsetPtr closed = test::Execute(m_connection, "none", &error);
  ASSERT_TRUE(closed);
  EXPECT_TRUE(error.empty());
  EXPECT_FALSE(closed->IsOpen());
  EXPECT_TRUE(closed->IsEOF());
  EXPECT_TRUE(closed->Collect("n").IsNull());
  EXPECT_FALSE(closed->ErrorText().empty());
}

// Names match regardless of case and the first match wins, so "N" finds field 0, whose Collect
// yields the I4 n rather than the string "shadow".
TEST_F(RecordsetTest, LookupByNameIgnoresCaseAndTheFirstFieldWins) {
  RecordsetPtr rs = test::Execute(m_connection, "rows 3");
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->FieldIndex("n"), 0);
  EXPECT_EQ(rs->FieldIndex("N"), 0);
  EXPECT_EQ(rs->FieldIndex("LABEL"), 2);
  EXPECT_EQ(rs->FieldIndex("nope"), -1);
  EXPECT_EQ(rs->Collect("N").Kind(), VariantKind::I4);

  // An unknown name yields Null and an error naming it, and the next successful Collect clears
  // that error. Indexes 3 and -1 are out of range and yield Null.
  const Variant& unknown = rs->Collect("nope");
  EXPECT_TRUE(unknown.IsNull());
  EXPECT_NE(rs->ErrorText().find("nope"), std::string::npos);
  EXPECT_EQ(rs->Collect("label").ToString(), "row 1");
  EXPECT_TRUE(rs->ErrorText().empty());
  EXPECT_TRUE(rs->ValueAt(3).IsNull());
  EXPECT_TRUE(rs->ValueAt(-1).IsNull());
}

// GetProperty matches names regardless of case, and KEYCOLUMN comes from isKeyColumn.
// ISAUTOINCREMENT, which this cursor never sets, and unknown names both report false, and an
// out-of-range field index gives an empty name.
TEST_F(RecordsetTest, FieldsDescribeTheColumns) {
  RecordsetPtr rs = test::Execute(m_connection, "rows 1");
  ASSERT_TRUE(rs);
  ASSERT_EQ(rs->FieldCount(), 3);
  Field n = rs->GetField(0);
  EXPECT_EQ(n.Name(), "n");
  EXPECT_EQ(n.Type(), adInteger);
  EXPECT_EQ(n.Value().AsInt64(), 1);
  Variant property;
  ASSERT_TRUE(n.GetProperty("keycolumn", property));
  EXPECT_TRUE(property.AsBool());
  EXPECT_FALSE(n.GetProperty("ISAUTOINCREMENT", property));
  EXPECT_FALSE(n.GetProperty("SOMETHING", property));
  EXPECT_EQ(rs->GetField(2).Attributes() & adFldMayBeNull, adFldMayBeNull);
  EXPECT_EQ(rs->GetField(7).Name(), "");
}

// Closing the connection neither closes nor destroys the session while a recordset still has rows
// to read. All 1500 rows still arrive, and the session is destroyed once the last one is read.
TEST_F(RecordsetTest, RecordsetOutlivesTheConnectionsClose) {
  RecordsetPtr rs = test::Execute(m_connection, "rows 1500");
  ASSERT_TRUE(rs);
  ASSERT_TRUE(m_connection->Close());
  EXPECT_FALSE(m_connection->IsOpen());
  EXPECT_EQ(m_state->sessionCloses, 0);
  EXPECT_FALSE(m_state->sessionDestroyed);
  long count = 0;
  for (; !rs->IsEOF(); rs->MoveNext()) ++count;
  EXPECT_EQ(count, 1500);
  // Reading to the end let the session go.
  EXPECT_TRUE(m_state->sessionDestroyed);
}

// Once the recordset's Close releases its cursor, nothing holds the session, so the connection's
// Close calls the session's Close once and destroys it.
TEST_F(RecordsetTest, CloseReleasesTheStatementAndTheSession) {
  RecordsetPtr rs = test::Execute(m_connection, "rows 5000");
  ASSERT_TRUE(rs);
  EXPECT_EQ(m_state->cursorsAlive, 1);
  rs->Close();
  EXPECT_EQ(m_state->cursorsAlive, 0);
  EXPECT_FALSE(rs->IsOpen());
  EXPECT_TRUE(rs->IsEOF());
  ASSERT_TRUE(m_connection->Close());
  // No record set holds the session any more: closed explicitly.
  EXPECT_EQ(m_state->sessionCloses, 1);
  EXPECT_TRUE(m_state->sessionDestroyed);
}

// Open runs the source command's text on its connection. A second Open on an open recordset fails,
// and a failing command leaves the session's message in the recordset's ErrorText.
TEST_F(RecordsetTest, OpenRunsTheSourceCommand) {
  CommandPtr command = Command::Create();
  command->SetActiveConnection(m_connection);
  command->SetCommandText("rows 3");
  RecordsetPtr rs = Recordset::Create();
  rs->PutSource(command);
  ASSERT_TRUE(rs->Open(adOpenDynamic, adLockReadOnly, adCmdUnknown)) << rs->ErrorText();
  EXPECT_TRUE(rs->IsOpen());
  EXPECT_EQ(rs->Collect("label").ToString(), "row 1");
  EXPECT_FALSE(rs->Open());  // already open

  command->SetCommandText("garbage");
  RecordsetPtr failing = Recordset::Create();
  failing->PutSource(command);
  EXPECT_FALSE(failing->Open());
  EXPECT_EQ(failing->ErrorText(), "bad statement");
}

// A second Open on an open connection fails. OpenSchema gives the three-row table list, returns
// null with the provider's message when Columns throws, and returns null for an unknown schema
// number. Cancel reaches the session only while open, Close can be repeated and empties Provider,
// and Execute on the closed connection fails with an error.
TEST_F(RecordsetTest, ConnectionStateAndSchemaErrors) {
  EXPECT_EQ(m_connection->Provider(), "Scripted");
  EXPECT_EQ(m_connection->Version(), "1.0");
  EXPECT_FALSE(m_connection->Open("scripted:again"));
  EXPECT_FALSE(m_connection->ErrorText().empty());

  RecordsetPtr tables = m_connection->OpenSchema(adSchemaTables);
  ASSERT_TRUE(tables);
  EXPECT_EQ(tables->RecordCount(), 3);
  EXPECT_EQ(m_connection->OpenSchema(adSchemaColumns), nullptr);
  EXPECT_EQ(m_connection->ErrorText(), "no columns here");
  EXPECT_EQ(m_connection->OpenSchema(99), nullptr);

  m_connection->Cancel();
  EXPECT_EQ(m_state->cancels, 1);
  ASSERT_TRUE(m_connection->Close());
  EXPECT_TRUE(m_connection->Close());
  EXPECT_EQ(m_connection->Provider(), "");
  m_connection->Cancel();
  EXPECT_EQ(m_state->cancels, 1);

  std::string error;
  EXPECT_EQ(test::Execute(m_connection, "rows 1", &error), nullptr);
  EXPECT_FALSE(error.empty());
  ConnectionPtr refused = Connection::Create();
  EXPECT_FALSE(refused->Open("scripted:refuse"));
  EXPECT_EQ(refused->ErrorText(), "refused");
}

}  // namespace
}  // namespace ado
