#pragma once
// Small fixtures of the session tests: a temporary folder, an environment
// variable set for one test, SQLite files made with the C API, and the
// throw-away PostgreSQL server's settings.

#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace session_test {

// A folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-session.XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// Sets one environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (m_old) {
      setenv(m_name.c_str(), m_old->c_str(), 1);
    } else {
      unsetenv(m_name.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_old;
};

// Makes a SQLite database file and runs the statements in it. Empty on
// success, else SQLite's message.
inline std::string MakeSqliteFile(const std::string& path, const std::string& statements) {
  sqlite3* db = nullptr;
  std::string error;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    error = db != nullptr ? sqlite3_errmsg(db) : "sqlite3_open_v2 failed";
  } else {
    char* message = nullptr;
    if (sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      error = message != nullptr ? message : "sqlite3_exec failed";
    }
    sqlite3_free(message);
  }
  sqlite3_close(db);
  return error;
}

inline std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The throw-away PostgreSQL server (scripts/pg-test-server exports these).
struct PgServer {
  std::string odbc;      // DSN-less ODBC connection string
  std::string dsn;       // DSN name in ODBCINI
  std::string user;
  std::string password;

  static std::optional<PgServer> FromEnvironment() {
    const char* odbc = std::getenv("VANTREL_PG_ODBC");
    if (odbc == nullptr || *odbc == '\0') return std::nullopt;
    PgServer server;
    server.odbc = odbc;
    if (const char* dsn = std::getenv("VANTREL_PG_DSN")) server.dsn = dsn;
    if (const char* user = std::getenv("VANTREL_PG_USER")) server.user = user;
    if (const char* password = std::getenv("VANTREL_PG_PASSWORD")) server.password = password;
    return server;
  }
};

// A name no other test process uses at the same time (tests run in parallel
// against one server).
inline std::string UniqueName(const std::string& base) {
  static int counter = 0;
  std::ostringstream name;
  name << base << "_" << getpid() << "_" << ++counter;
  return name.str();
}

}  // namespace session_test
