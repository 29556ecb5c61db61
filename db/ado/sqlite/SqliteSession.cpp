/*
 * Runs SQL text on one shared SQLite connection and answers schema queries about its tables, views
 * and columns. Execute prepares statements one after another from the text under a deadline
 * started by DeadlineScope. It hands the first statement with result columns to a SqliteCursor, or
 * copies it into a MemoryCursor when more statements follow. Tables and Columns both start from
 * ListTablesAndViews and fill a Rowset as a flat run of values, a fixed number per row. Each
 * public call first takes its own strong reference through Database(), so Close only drops the
 * session's reference, and Cancel reaches the connection under the same mutex.
 */
#include "db/ado/sqlite/SqliteSession.h"

#include <sqlite3.h>

#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "db/ado/MemoryCursor.h"
#include "db/ado/SchemaFields.h"
#include "db/ado/sqlite/SqliteCursor.h"
#include "db/ado/sqlite/SqliteDatabase.h"
#include "db/ado/sqlite/SqliteScript.h"
#include "db/ado/sqlite/SqliteTypeMap.h"

namespace ado::provider {

namespace {

// Finalises a statement unless released to a cursor.
class StatementHolder {
 public:
  // Takes ownership of the statement, which may be null; sqlite3_finalize on null does nothing, so
  // a holder made after a failed or empty prepare is harmless.
  explicit StatementHolder(sqlite3_stmt* statement) : m_statement(statement) {}
  ~StatementHolder() { sqlite3_finalize(m_statement); }
  StatementHolder(const StatementHolder&) = delete;
  StatementHolder& operator=(const StatementHolder&) = delete;
  sqlite3_stmt* Get() const { return m_statement; }
  // After Release the destructor finalises null, so the statement's lifetime passes to whoever
  // took it; Execute relies on this when it builds a SqliteCursor.
  sqlite3_stmt* Release() { return std::exchange(m_statement, nullptr); }

 private:
  sqlite3_stmt* m_statement;
};

// Clears the command time-out when Execute leaves, by return or by throw.
class DeadlineScope {
 public:
  // The deadline starts before the first prepare, so compiling counts against the time-out, and
  // the destructor clears it on every way out of Execute, including the early return of a streamed
  // cursor.
  DeadlineScope(SqliteDatabase& database, long seconds) : m_database(database) { m_database.StartDeadline(seconds); }
  ~DeadlineScope() { m_database.ClearDeadline(); }
  DeadlineScope(const DeadlineScope&) = delete;
  DeadlineScope& operator=(const DeadlineScope&) = delete;

 private:
  SqliteDatabase& m_database;
};

// The text pointer is fetched before the byte count so that the count describes the converted
// text; a NULL column gives an empty string, and zeros inside the value are kept because the
// length is passed explicitly.
std::string ColumnText(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  const int size = sqlite3_column_bytes(statement, column);
  return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
}

struct SchemaObject {
  std::string name;
  std::string type;  // "table" or "view"
};

// Reads every name in rowid order into memory and throws on a failed prepare or step; the holder
// finalises the statement on both the normal and the throwing path.
std::vector<SchemaObject> ListTablesAndViews(SqliteDatabase& database) {
  sqlite3* db = database.Get();
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(
      db, "SELECT name, type FROM sqlite_master WHERE type IN ('table', 'view') ORDER BY rowid", -1, &raw, nullptr);
  if (rc != SQLITE_OK) throw Error(database.ErrorMessage(rc));
  StatementHolder statement(raw);
  std::vector<SchemaObject> objects;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    objects.push_back({ColumnText(raw, 0), ColumnText(raw, 1)});
  }
  if (rc != SQLITE_DONE) throw Error(database.ErrorMessage(rc));
  return objects;
}

}  // namespace

SqliteSession::SqliteSession(std::shared_ptr<SqliteDatabase> database) : m_database(std::move(database)) {}

SqliteSession::~SqliteSession() = default;

std::string SqliteSession::ProviderName() const { return "SQLite"; }

std::string SqliteSession::Version() const { return sqlite3_libversion(); }

std::unique_ptr<Cursor> SqliteSession::Execute(const std::string& sql, long timeoutSeconds) {
  std::shared_ptr<SqliteDatabase> database = Database();
  sqlite3* db = database->Get();
  // The prepare call below passes size + 1 as an int, so size must stay below INT_MAX; for
  // example, size INT_MAX - 1 gives exactly INT_MAX.
  if (sql.size() >= static_cast<size_t>(INT_MAX)) throw Error("SQL 文が長すぎます。");
  DeadlineScope deadline(*database, timeoutSeconds);

  const char* pos = sql.c_str();
  const char* const end = pos + sql.size();
  std::unique_ptr<Cursor> result;
  while (pos < end) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    // The length counts the terminating NUL, which spares SQLite a copy.
    int rc = sqlite3_prepare_v2(db, pos, static_cast<int>(end - pos) + 1, &raw, &tail);
    if (rc != SQLITE_OK) throw Error(database->ErrorMessage(rc));
    StatementHolder statement(raw);
    // Each pass must move pos forward; a tail that did not advance would prepare the same position
    // forever.
    if (tail == nullptr || tail <= pos) break;  // an embedded NUL ends the text
    pos = tail;
    if (raw == nullptr) continue;  // only blanks or a comment

    // The first step runs the statement; for a result statement its outcome (a first row or done)
    // becomes the cursor's starting state.
    int step = sqlite3_step(raw);
    // Only the first statement with columns becomes the result; in "SELECT 1; SELECT 2" the first
    // is read into memory and the second is drained and dropped below.
    if (!result && sqlite3_column_count(raw) > 0) {
      // Errors are checked before the cursor exists, so a cursor never wraps a failed statement.
      if (step != SQLITE_ROW && step != SQLITE_DONE) throw Error(database->ErrorMessage(step));
      auto cursor = std::make_unique<SqliteCursor>(database, statement.Release(), step);
      // The last statement's rows stream; rows that later statements must
      // not overtake are read first.
      if (OnlyBlanksAndComments(std::string_view(pos, static_cast<size_t>(end - pos)))) return cursor;
      // The statement was released to the cursor, so continue skips the drain below, which would
      // otherwise step a null handle.
      result = MemoryCursor::ReadWhole(*cursor);
      continue;
    }
    while (step == SQLITE_ROW) step = sqlite3_step(raw);
    if (step != SQLITE_DONE) throw Error(database->ErrorMessage(step));
  }
  // Null when no statement had result columns, for example "INSERT ...; UPDATE ...".
  return result;
}

// Each object adds four values, the first two always null, then its name and its type text.
Rowset SqliteSession::Tables() {
  std::shared_ptr<SqliteDatabase> database = Database();
  Rowset rowset;
  rowset.fields = TablesSchemaFields();
  for (const SchemaObject& object : ListTablesAndViews(*database)) {
    const char* type = "TABLE";
    if (object.type == "view") {
      type = "VIEW";
    } else if (object.name.compare(0, 7, "sqlite_") == 0) {
      type = "SYSTEM TABLE";
    }
    rowset.values.push_back(Variant::MakeNull());
    rowset.values.push_back(Variant::MakeNull());
    rowset.values.push_back(Variant::FromString(object.name));
    rowset.values.push_back(Variant::FromString(type));
  }
  return rowset;
}

Rowset SqliteSession::Columns() {
  std::shared_ptr<SqliteDatabase> database = Database();
  sqlite3* db = database->Get();
  Rowset rowset;
  rowset.fields = ColumnsSchemaFields();
  std::vector<SchemaObject> objects = ListTablesAndViews(*database);

  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT cid, name, type, \"notnull\" FROM pragma_table_info(?1)", -1, &raw, nullptr);
  if (rc != SQLITE_OK) throw Error(database->ErrorMessage(rc));
  StatementHolder statement(raw);
  for (const SchemaObject& object : objects) {
    sqlite3_reset(raw);
    // SQLITE_TRANSIENT makes SQLite copy the name, so the binding does not depend on the string
    // outliving the step.
    sqlite3_bind_text(raw, 1, object.name.c_str(), static_cast<int>(object.name.size()), SQLITE_TRANSIENT);
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
      SqliteColumnType type = MapSqliteDeclaredType(ColumnText(raw, 2));
      // A declared type that says nothing, such as "" or "JSON", falls back to the NULL storage
      // class, which maps to long text.
      if (type.type == 0) type = MapSqliteStorageClass(SQLITE_NULL);
      rowset.values.push_back(Variant::MakeNull());
      rowset.values.push_back(Variant::MakeNull());
      rowset.values.push_back(Variant::FromString(object.name));
      rowset.values.push_back(Variant::FromString(ColumnText(raw, 1)));
      // cid is zero-based while the ordinal starts at one: cid 0 gives 1.
      rowset.values.push_back(Variant::FromI8(sqlite3_column_int64(raw, 0) + 1));
      rowset.values.push_back(Variant::FromBool(sqlite3_column_int(raw, 3) == 0));
      rowset.values.push_back(Variant::FromI2(static_cast<std::int16_t>(type.type)));
      // Only sized text carries a maximum length: "VARCHAR(20)" gives 20, and -1 becomes null.
      rowset.values.push_back(type.maxLength >= 0 ? Variant::FromI8(type.maxLength) : Variant::MakeNull());
    }
    // A view over a dropped table fails to compile; its columns are unknown,
    // the other objects' columns still count.
    if (rc != SQLITE_DONE && object.type != "view") throw Error(database->ErrorMessage(rc));
  }
  return rowset;
}

// Holding the mutex keeps Close from dropping the reference during the interrupt; after Close this
// does nothing.
void SqliteSession::Cancel() noexcept {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_database) sqlite3_interrupt(m_database->Get());
}

// After Close, Execute, Tables and Columns throw through Database(); a second Close is harmless.
void SqliteSession::Close() {
  std::lock_guard<std::mutex> lock(m_mutex);
  // The connection itself closes when the last cursor on it is gone.
  m_database.reset();
}

// Returns a copy of the pointer, so the connection stays alive for the whole call even if Close
// runs meanwhile.
std::shared_ptr<SqliteDatabase> SqliteSession::Database() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_database) throw Error("接続は閉じられています。");
  return m_database;
}

}  // namespace ado::provider
