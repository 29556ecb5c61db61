#pragma once
// Small fixtures of the session tests: SQLite files made with the C API, and the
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

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace session_test {

using vantrel::test::ScopedEnvironment;
using vantrel::test::TempFolder;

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
