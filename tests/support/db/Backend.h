#pragma once
// The back ends that tests run the same cases on: a SQLite file opened
// directly, the same kind of file through SQLite's ODBC driver, and the test
// PostgreSQL and MariaDB servers through ODBC.

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace vantrel::test {

enum class Backend { SqliteFile, SqliteOdbc, Postgres, MariaDb };

inline const char* BackendLabel(Backend backend) {
  switch (backend) {
    case Backend::SqliteFile:
      return "SqliteFile";
    case Backend::SqliteOdbc:
      return "SqliteOdbc";
    case Backend::Postgres:
      return "Postgres";
    case Backend::MariaDb:
      return "MariaDb";
  }
  return "Unknown";
}

inline void PrintTo(Backend backend, std::ostream* out) { *out << BackendLabel(backend); }

// Names a parameterised test after its back end.
inline std::string BackendName(const ::testing::TestParamInfo<Backend>& info) { return BackendLabel(info.param); }

inline auto AllBackends() {
  return ::testing::Values(Backend::SqliteFile, Backend::SqliteOdbc, Backend::Postgres, Backend::MariaDb);
}

}  // namespace vantrel::test
