#pragma once
// Which back end's SQL a session speaks, so that SQL text is read the way
// that back end reads it (its quotes, comments and bodies). Any thread.

#include <string_view>

namespace kormdb {

enum class SqlDialect {
  Any,  // not connected, or a back end we cannot tell: every quoting form counts
  SqlServer,
  PostgreSql,
  Sqlite,
  MySql,  // MySQL and MariaDB
};

// The dialect behind a provider name as the data access layer reports it:
// the ODBC driver's library ("psqlodbcw.so", "libsqlite3odbc.so",
// "libmaodbc.so", "libtdsodbc.so") or "SQLite" for the embedded provider.
// Any when the name is not recognised.
SqlDialect DialectOfProvider(std::string_view provider);

}  // namespace kormdb
