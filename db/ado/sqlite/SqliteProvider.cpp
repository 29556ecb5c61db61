#include "db/ado/sqlite/SqliteProvider.h"

#include <sqlite3.h>

#include <climits>

#include "db/ado/sqlite/SqliteDatabase.h"
#include "db/ado/sqlite/SqliteSession.h"

namespace ado::provider {

std::unique_ptr<Session> OpenSqliteSession(const std::string& path, long busyTimeoutSeconds) {
  if (path.empty()) throw Error("データベースファイルが指定されていません。");
  // A relative name that looks like a "file:" URI would be read as one, and
  // a URI may ask for a new file; "./" keeps it a plain path.
  std::string name = path.front() == '/' ? path : "./" + path;
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    sqlite3_close_v2(raw);
    throw Error("データベースファイル \"" + path + "\" を開けません: " + message);
  }
  auto database = std::make_shared<SqliteDatabase>(raw);
  const long long milliseconds = busyTimeoutSeconds > 0 ? static_cast<long long>(busyTimeoutSeconds) * 1000 : 0;
  sqlite3_busy_timeout(raw, milliseconds > INT_MAX ? INT_MAX : static_cast<int>(milliseconds));

  // Opening is lazy; reading the schema now tells a file that is not a
  // database apart while the caller still expects a failure.
  rc = sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    throw Error("データベースファイル \"" + path + "\" を開けません: " + database->ErrorMessage(rc));
  }
  return std::make_unique<SqliteSession>(std::move(database));
}

}  // namespace ado::provider
