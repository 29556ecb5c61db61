/*
 * Builds the same six-column `bench_rows` table in a SQLite file and in PostgreSQL, and stops the
 * process with a message on any failure it checks. CreateSqlite inserts the rows one at a time
 * through one prepared statement, inside a single transaction with journaling and syncing turned
 * off. CreatePg has the server generate equal rows in one statement over an ODBC connection owned
 * by PlainOdbc. Check turns any ODBC return other than success, success with info or no data into
 * a Fail carrying the first diagnostic record.
 */
#pragma once
// The rows both benchmarks read: 1,000,000 rows (by default) of six columns
// (int, bigint, real, short text, 100-byte text, mostly NULL int) in a SQLite
// file and in a PostgreSQL table reached through ODBC.

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

[[noreturn]] inline void Fail(const std::string& text) {
  std::fprintf(stderr, "bench: %s\n", text.c_str());
  std::exit(1);
}

// Starts with "row i " and pads it with ten-letter chunks, then cuts it to exactly 100 bytes. For
// example, i = 7 gives 6 bytes plus 10 chunks, 106 bytes, cut to 100. This is the same text as
// CreatePg's rpad.
inline std::string Text100(long i) {
  std::string s = "row " + std::to_string(i) + " ";
  while (s.size() < 100) s += "abcdefghij";
  s.resize(100);
  return s;
}

inline void CreateSqlite(const std::string& path, long rows) {
  // Deletes any earlier file so that CREATE TABLE runs on an empty database.
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) Fail("cannot create " + path);
  sqlite3_exec(db,
               "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
               "CREATE TABLE bench_rows (a integer, b bigint, c real, d varchar(16), e varchar(100), f integer);"
               "BEGIN;",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO bench_rows VALUES (?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
  // Column d repeats every 100,000 rows, b is i * 1000003 computed in 64 bits, and f is set only
  // on every 100th row, the same as CreatePg's CASE.
  for (long i = 1; i <= rows; ++i) {
    const std::string shortText = "s" + std::to_string(i % 100000);
    const std::string longText = Text100(i);
    sqlite3_bind_int(insert, 1, static_cast<int>(i));
    sqlite3_bind_int64(insert, 2, static_cast<sqlite3_int64>(i) * 1000003);
    sqlite3_bind_double(insert, 3, static_cast<double>(i) * 0.25);
    sqlite3_bind_text(insert, 4, shortText.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 5, longText.c_str(), -1, SQLITE_TRANSIENT);
    if (i % 100 == 0) {
      sqlite3_bind_int(insert, 6, static_cast<int>(i));
    } else {
      sqlite3_bind_null(insert, 6);
    }
    if (sqlite3_step(insert) != SQLITE_DONE) Fail(sqlite3_errmsg(db));
    // The statement must be reset before it can be stepped again; the next pass binds all six
    // values anew.
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

inline void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what) {
  if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NO_DATA) return;
  // `state` holds the five-character SQLSTATE plus its terminator.
  SQLCHAR state[6] = {}, message[1024] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof(message), &length);
  Fail(std::string(what) + ": [" + reinterpret_cast<char*>(state) + "] " + reinterpret_cast<char*>(message));
}

struct PlainOdbc {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  explicit PlainOdbc(const std::string& connectionString) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    // Copied because SQLDriverConnect takes a non-const SQLCHAR pointer.
    std::string text = connectionString;
    Check(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, nullptr, 0, nullptr,
                           SQL_DRIVER_NOPROMPT),
          SQL_HANDLE_DBC, dbc, "SQLDriverConnect");
  }
  // Disconnects first, then frees the connection handle before the environment it was allocated
  // from.
  ~PlainOdbc() {
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
  }
  void Exec(const std::string& sql) {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    std::string text = sql;
    Check(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS), SQL_HANDLE_STMT, stmt, sql.c_str());
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  }
};

inline void CreatePg(PlainOdbc& odbc, long rows) {
  odbc.Exec("DROP TABLE IF EXISTS bench_rows");
  odbc.Exec("CREATE TABLE bench_rows (a integer, b bigint, c real, d varchar(16), e varchar(100), f integer)");
  // The `::bigint` cast keeps g * 1000003 from overflowing integer; for g = 1,000,000 the result
  // is about 1.0e12.
  odbc.Exec("INSERT INTO bench_rows SELECT g, g::bigint * 1000003, g * 0.25, 's' || (g % 100000), "
            "rpad('row ' || g || ' ', 100, 'abcdefghij'), CASE WHEN g % 100 = 0 THEN g END "
            "FROM generate_series(1, " + std::to_string(rows) + ") g");
  // Refreshes the planner's statistics after the bulk insert.
  odbc.Exec("ANALYZE bench_rows");
}

inline void CreatePg(const char* connectionString, long rows) {
  PlainOdbc odbc(connectionString);
  CreatePg(odbc, rows);
}

// The test PostgreSQL's connection string (VANTREL_PG_ODBC, set by
// scripts/pg-test-server's env file), or null after a line that says what is
// skipped without it.
inline const char* PgConnectionString(const char* skipped) {
  const char* pg = std::getenv("VANTREL_PG_ODBC");
  // An empty value counts the same as an unset one.
  if (pg != nullptr && *pg != '\0') return pg;
  std::printf("VANTREL_PG_ODBC not set: %s skipped\n", skipped);
  return nullptr;
}

}  // namespace bench
