/*
 * Implements the scripted SQL Server provider. Answers are kept per exact statement text in a
 * State that is shared, through shared_ptr, by the provider object, the open callbacks it
 * registers and every session those callbacks create. A session's Execute records the statement
 * and its time-out, then copies the answer under the state mutex. It then returns null, throws,
 * returns a RowsCursor over the scripted rows, or blocks until Cancel. Cancellation uses a
 * separate mutex and condition variable in each session, so waiting for it never holds the shared
 * mutex.
 */
#include "tests/support/db/ScriptedProvider.h"

#include <algorithm>
#include <condition_variable>
#include <iterator>
#include <map>
#include <mutex>
#include <utility>

#include "db/ado/DataTypes.h"

namespace vantrel::test {

namespace {

// Holds one scripted reply. The default kind is NoResult, which is why AnswerNoResult can store
// Answer{}. values holds fields.size() entries per row.
struct Answer {
  enum class Kind { Rows, NoResult, Error, UntilCancelled } kind = Kind::NoResult;
  std::vector<ado::FieldInfo> fields;
  std::vector<ado::Variant> values;  // row-major
  std::string description;
};

// A nullable text field with a defined size of 128, used for every name column of the canned
// rowsets.
ado::FieldInfo TextField(const char* name) {
  ado::FieldInfo field;
  field.name = name;
  field.type = ado::adVarWChar;
  field.definedSize = 128;
  field.attributes = ado::adFldMayBeNull;
  return field;
}

// A nullable 4-byte integer field. The type can be overridden, as sp_columns' NULLABLE column does
// with adSmallInt, but definedSize stays 4.
ado::FieldInfo IntField(const char* name, int type = ado::adInteger) {
  ado::FieldInfo field;
  field.name = name;
  field.type = type;
  field.definedSize = 4;
  field.attributes = ado::adFldMayBeNull;
  return field;
}

class RowsCursor : public ado::provider::Cursor {
 public:
  RowsCursor(std::vector<ado::FieldInfo> fields, std::vector<ado::Variant> values)
      : m_fields(std::move(fields)), m_values(std::move(values)) {}

  const std::vector<ado::FieldInfo>& Fields() const override { return m_fields; }

  size_t FetchBlock(std::vector<ado::Variant>& out, size_t maxRows) override {
    // With no fields, the width is 1 only to avoid dividing by zero; rowCount is then 0, so
    // nothing is fetched. With 3 fields and 6 values, rowCount is 2.
    const size_t width = m_fields.empty() ? 1 : m_fields.size();
    const size_t rowCount = m_fields.empty() ? 0 : m_values.size() / width;
    size_t taken = 0;
    // Appends up to maxRows whole rows after whatever out already holds, and remembers where it
    // stopped so later calls continue. With 5 rows and maxRows 2, successive calls return 2, 2, 1,
    // then 0.
    while (taken < maxRows && m_nextRow < rowCount) {
      const auto first = m_values.begin() + static_cast<std::ptrdiff_t>(m_nextRow * width);
      out.insert(out.end(), first, first + static_cast<std::ptrdiff_t>(width));
      ++m_nextRow;
      ++taken;
    }
    return taken;
  }

 private:
  std::vector<ado::FieldInfo> m_fields;
  std::vector<ado::Variant> m_values;
  size_t m_nextRow = 0;
};

}  // namespace

struct ScriptedProvider::State {
  mutable std::mutex mutex;
  std::map<std::string, Answer> answers;
  ado::provider::Rowset tables;
  ado::provider::Rowset columns;
  std::string openFailure;
  std::string closeFailure;
  std::string providerName = "SCRIPTED.1";
  std::string version = "2.8";
  std::vector<std::string> connectionStrings;
  std::vector<std::string> statements;
  // Stays -1 until the first Execute, and returns to -1 after ClearRecords.
  long lastTimeout = -1;
  int running = 0;  // statements under way at this moment
  // Stays true once set; ClearRecords does not reset it.
  bool overlapped = false;
};

namespace {

class ScriptedSession : public ado::provider::Session {
 public:
  explicit ScriptedSession(std::shared_ptr<ScriptedProvider::State> state) : m_state(std::move(state)) {}

  std::string ProviderName() const override {
    std::lock_guard lock(m_state->mutex);
    return m_state->providerName;
  }

  std::string Version() const override {
    std::lock_guard lock(m_state->mutex);
    return m_state->version;
  }

  std::unique_ptr<ado::provider::Cursor> Execute(const std::string& sql, long timeoutSeconds) override {
    // Filled with a copy taken under the lock, so the reply can be carried out without holding the
    // shared mutex. This includes the UntilCancelled wait.
    Answer answer;
    // Decrements the running count on every way out of Execute, including the throws below, so a
    // failed statement does not stay counted as under way.
    struct Running {
      ScriptedProvider::State& state;
      ~Running() {
        std::lock_guard lock(state.mutex);
        --state.running;
      }
    };
    {
      std::lock_guard lock(m_state->mutex);
      // A statement that starts while another is counted marks the overlap. The other statement
      // can come from any session of this provider, since all share the state.
      if (++m_state->running > 1) m_state->overlapped = true;
    }
    Running running{*m_state};
    {
      std::lock_guard lock(m_state->mutex);
      // The statement is recorded before the lookup, so a statement without an answer still shows
      // in Statements() and LastTimeout().
      m_state->statements.push_back(sql);
      m_state->lastTimeout = timeoutSeconds;
      const auto found = m_state->answers.find(sql);
      if (found == m_state->answers.end()) throw ado::Error("scripted provider: no answer for: " + sql);
      answer = found->second;
    }
    switch (answer.kind) {
      case Answer::Kind::UntilCancelled: {
        // m_waiting is set under the cancel mutex before the wait, so a Cancel that arrives from
        // here on is not lost. Both flags are cleared afterwards so that the next such statement
        // waits again.
        std::unique_lock lock(m_cancelMutex);
        m_waiting = true;
        m_cancelled.wait(lock, [this] { return m_cancel; });
        m_waiting = m_cancel = false;
        throw ado::Error(answer.description);
      }
      case Answer::Kind::Error:
        throw ado::Error(answer.description);
      case Answer::Kind::NoResult:
        return nullptr;
      case Answer::Kind::Rows:
        break;
    }
    // Fields and values are moved out of the local copy while the map keeps its own, so the same
    // statement can run again with the same rows.
    return std::make_unique<RowsCursor>(std::move(answer.fields), std::move(answer.values));
  }

  ado::provider::Rowset Tables() override {
    std::lock_guard lock(m_state->mutex);
    return m_state->tables;
  }

  ado::provider::Rowset Columns() override {
    std::lock_guard lock(m_state->mutex);
    return m_state->columns;
  }

  void Cancel() noexcept override {
    std::lock_guard lock(m_cancelMutex);
    // As a server does, a cancel reaches only a statement under way.
    if (!m_waiting) return;
    // This is reached only while a statement waits. A cancel that finds none is dropped rather
    // than kept for the next statement.
    m_cancel = true;
    m_cancelled.notify_all();
  }

  void Close() override {
    std::lock_guard lock(m_state->mutex);
    // Every close throws while a failure text is set; FailClose with an empty text brings success
    // back.
    if (!m_state->closeFailure.empty()) throw ado::Error(m_state->closeFailure);
  }

 private:
  std::shared_ptr<ScriptedProvider::State> m_state;
  std::mutex m_cancelMutex;
  std::condition_variable m_cancelled;
  bool m_waiting = false;
  bool m_cancel = false;
};

}  // namespace

std::vector<std::string> ScriptedProvider::SqlServerPrefixes() { return {"Provider=SQLOLEDB", "driver={sql server}"}; }

// Each prefix is registered on its own, and its token is kept for the destructor. The open
// callback captures the state by shared_ptr, so callbacks and sessions keep it alive. The callback
// ignores its second argument.
ScriptedProvider::ScriptedProvider(std::vector<std::string> prefixes) : m_state(std::make_shared<State>()) {
  std::shared_ptr<State> state = m_state;
  for (std::string& prefix : prefixes) {
    m_tokens.push_back(ado::provider::RegisterProvider(
        std::move(prefix),
        [state](const std::string& connectionString, long) -> std::unique_ptr<ado::provider::Session> {
          std::lock_guard lock(state->mutex);
          // The connection string is recorded before the failure check, so failed opens also show
          // in ConnectionStrings().
          state->connectionStrings.push_back(connectionString);
          if (!state->openFailure.empty()) throw ado::Error(state->openFailure);
          return std::make_unique<ScriptedSession>(state);
        }));
  }
}

ScriptedProvider::~ScriptedProvider() {
  for (int token : m_tokens) ado::provider::UnregisterProvider(token);
}

void ScriptedProvider::AnswerRows(const std::string& sql, std::vector<ado::FieldInfo> fields,
                                  std::vector<std::vector<ado::Variant>> rows) {
  Answer answer;
  answer.kind = Answer::Kind::Rows;
  for (auto& row : rows) {
    // Short rows are padded with Null and long rows are cut to the field count, so values stays
    // row-major with a fixed width. For example, with 3 fields the row {a} becomes {a, Null,
    // Null}.
    row.resize(fields.size(), ado::Variant::MakeNull());
    std::move(row.begin(), row.end(), std::back_inserter(answer.values));
  }
  answer.fields = std::move(fields);
  std::lock_guard lock(m_state->mutex);
  // Replaces any earlier answer for the same text, whatever its kind.
  m_state->answers[sql] = std::move(answer);
}

void ScriptedProvider::AnswerNoResult(const std::string& sql) {
  std::lock_guard lock(m_state->mutex);
  m_state->answers[sql] = Answer{};
}

void ScriptedProvider::AnswerError(const std::string& sql, const std::string& description) {
  Answer answer;
  answer.kind = Answer::Kind::Error;
  answer.description = description;
  std::lock_guard lock(m_state->mutex);
  m_state->answers[sql] = std::move(answer);
}

void ScriptedProvider::AnswerWhenCancelled(const std::string& sql, const std::string& description) {
  Answer answer;
  answer.kind = Answer::Kind::UntilCancelled;
  answer.description = description;
  std::lock_guard lock(m_state->mutex);
  m_state->answers[sql] = std::move(answer);
}

bool ScriptedProvider::SawOverlap() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->overlapped;
}

void ScriptedProvider::ScriptDatabases(const std::vector<std::string>& names) {
  std::vector<std::vector<ado::Variant>> rows;
  for (const std::string& name : names) {
    // Each database row gets a size of 1024 and a Null remark.
    rows.push_back({ado::Variant::FromString(name), ado::Variant::FromI4(1024), ado::Variant::MakeNull()});
  }
  AnswerRows("sp_databases", {TextField("DATABASE_NAME"), IntField("DATABASE_SIZE"), TextField("REMARKS")},
             std::move(rows));
}

void ScriptedProvider::ScriptColumns(const std::string& table, const std::vector<std::string>& columns) {
  std::vector<std::vector<ado::Variant>> rows;
  int position = 1;
  // ORDINAL_POSITION counts from 1 in the order the names are given. Every column is reported as
  // varchar with length 50 and NULLABLE 1.
  for (const std::string& column : columns) {
    rows.push_back({ado::Variant::FromString("dbo"), ado::Variant::FromString(table),
                    ado::Variant::FromString(column), ado::Variant::FromString("varchar"),
                    ado::Variant::FromI4(50), ado::Variant::FromI2(1), ado::Variant::FromI4(position++)});
  }
  AnswerRows(ColumnsCall(table),
             {TextField("TABLE_OWNER"), TextField("TABLE_NAME"), TextField("COLUMN_NAME"), TextField("TYPE_NAME"),
              IntField("LENGTH"), IntField("NULLABLE", ado::adSmallInt), IntField("ORDINAL_POSITION")},
             std::move(rows));
}

void ScriptedProvider::ScriptProcedures(const std::vector<std::string>& names) {
  std::vector<std::vector<ado::Variant>> rows;
  for (const std::string& name : names) rows.push_back({ado::Variant::FromString(name)});
  AnswerRows("select name from sysobjects where xtype='P'", {TextField("name")}, std::move(rows));
}

void ScriptedProvider::SetTables(ado::provider::Rowset rowset) {
  std::lock_guard lock(m_state->mutex);
  m_state->tables = std::move(rowset);
}

void ScriptedProvider::SetColumns(ado::provider::Rowset rowset) {
  std::lock_guard lock(m_state->mutex);
  m_state->columns = std::move(rowset);
}

ado::provider::Rowset ScriptedProvider::MakeTables(
    const std::vector<std::pair<std::string, const char*>>& tables) {
  ado::provider::Rowset rowset;
  rowset.fields = {TextField("TABLE_CATALOG"), TextField("TABLE_SCHEMA"), TextField("TABLE_NAME"),
                   TextField("TABLE_TYPE")};
  // Each table adds four values: catalog and schema as Null, then the name and the type.
  for (const auto& [name, type] : tables) {
    rowset.values.push_back(ado::Variant::MakeNull());
    rowset.values.push_back(ado::Variant::MakeNull());
    rowset.values.push_back(ado::Variant::FromString(name));
    rowset.values.push_back(type != nullptr ? ado::Variant::FromString(type) : ado::Variant::MakeNull());
  }
  return rowset;
}

void ScriptedProvider::FailOpen(const std::string& description) {
  std::lock_guard lock(m_state->mutex);
  m_state->openFailure = description;
}

void ScriptedProvider::FailClose(const std::string& description) {
  std::lock_guard lock(m_state->mutex);
  m_state->closeFailure = description;
}

void ScriptedProvider::SetProviderName(const std::string& name) {
  std::lock_guard lock(m_state->mutex);
  m_state->providerName = name;
}

void ScriptedProvider::SetVersion(const std::string& version) {
  std::lock_guard lock(m_state->mutex);
  m_state->version = version;
}

std::vector<std::string> ScriptedProvider::ConnectionStrings() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->connectionStrings;
}

std::vector<std::string> ScriptedProvider::Statements() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->statements;
}

long ScriptedProvider::LastTimeout() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->lastTimeout;
}

void ScriptedProvider::ClearRecords() {
  std::lock_guard lock(m_state->mutex);
  m_state->connectionStrings.clear();
  m_state->statements.clear();
  // Only the records are cleared; the script, the failure texts, the names and the overlap flag
  // all stay.
  m_state->lastTimeout = -1;
}

std::string ScriptedProvider::ColumnsCall(const std::string& table) {
  std::string call = "sp_columns @table_name = '";
  // Each single quote is doubled, so the table O'Neil gives sp_columns @table_name = 'O''Neil'.
  for (char c : table) {
    if (c == '\'') call += '\'';
    call += c;
  }
  return call + "'";
}

}  // namespace vantrel::test
