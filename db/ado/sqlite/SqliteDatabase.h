#pragma once
// One open SQLite connection, shared by the session and the cursors that read
// from it, and closed when the last of them lets go. Also the command
// time-out: a progress handler that stops statements past a deadline.

#include <atomic>
#include <chrono>
#include <string>

struct sqlite3;

namespace ado::provider {

class SqliteDatabase {
 public:
  // Takes ownership of an open connection.
  explicit SqliteDatabase(sqlite3* db);
  ~SqliteDatabase();

  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  sqlite3* Get() const { return m_db; }

  // Statements stop with SQLITE_INTERRUPT once seconds have passed from now;
  // 0 or less clears the deadline. The thread that runs statements only.
  void StartDeadline(long seconds);
  void ClearDeadline();

  // The description of a failure that the connection just reported: the
  // database's own message, or the time-out's when the deadline stopped it.
  std::string ErrorMessage(int resultCode) const;

 private:
  static int OnProgress(void* self);

  sqlite3* m_db;
  std::chrono::steady_clock::time_point m_deadline;
  long m_timeoutSeconds = 0;
  std::atomic<bool> m_timedOut{false};
};

}  // namespace ado::provider
