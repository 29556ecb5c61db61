/*
 * Owns one sqlite3 connection and runs the command time-out. StartDeadline installs a progress
 * handler that SQLite calls every kProgressSteps virtual machine steps. OnProgress returns
 * non-zero once the steady clock passes the deadline, which makes the running statement fail with
 * SQLITE_INTERRUPT. It also sets m_timedOut, so ErrorMessage can report a time-out instead of the
 * plain interrupt message.
 */
#include "db/ado/sqlite/SqliteDatabase.h"

#include <sqlite3.h>

namespace ado::provider {

namespace {

// Virtual machine steps between two looks at the clock.
constexpr int kProgressSteps = 10000;

}  // namespace

SqliteDatabase::SqliteDatabase(sqlite3* db) : m_db(db) {}

SqliteDatabase::~SqliteDatabase() {
  // close_v2 never fails for open statements; the cursors are gone by now.
  sqlite3_close_v2(m_db);
}

void SqliteDatabase::StartDeadline(long seconds) {
  // The flag is reset on each start, so an earlier time-out does not label a later interrupt.
  m_timedOut = false;
  if (seconds <= 0) {
    ClearDeadline();
    return;
  }
  m_timeoutSeconds = seconds;
  m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  sqlite3_progress_handler(m_db, kProgressSteps, &SqliteDatabase::OnProgress, this);
}

void SqliteDatabase::ClearDeadline() {
  m_timeoutSeconds = 0;
  sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

std::string SqliteDatabase::ErrorMessage(int resultCode) const {
  // Masking with 0xFF reduces an extended result code to its primary code.
  if ((resultCode & 0xFF) == SQLITE_INTERRUPT && m_timedOut) {
    return "コマンドがタイムアウトしました（" + std::to_string(m_timeoutSeconds) + " 秒）。";
  }
  const char* message = sqlite3_errmsg(m_db);
  if (message == nullptr || *message == '\0') message = sqlite3_errstr(resultCode);
  return message;
}

int SqliteDatabase::OnProgress(void* self) {
  auto* database = static_cast<SqliteDatabase*>(self);
  if (std::chrono::steady_clock::now() < database->m_deadline) return 0;
  database->m_timedOut = true;
  return 1;
}

}  // namespace ado::provider
