#pragma once
// Shared helpers of the ODBC provider tests: backends and result reading.

#include <memory>
#include <string>
#include <vector>

#include "db/ado/Provider.h"

namespace vantrel::test {

enum class OdbcBackend { PostgreSql, Sqlite };

// A whole result: its fields and every value, row-major.
struct OdbcResult {
  std::vector<ado::FieldInfo> fields;
  std::vector<ado::Variant> values;
  size_t rowsPerFetch = 0;  // how many rows the provider fetched per call
  size_t Rows() const { return fields.empty() ? 0 : values.size() / fields.size(); }
  const ado::Variant& At(size_t row, size_t column) const { return values[row * fields.size() + column]; }
};

// Reads the cursor to its end asking for maxRows per FetchBlock. Throws ado::Error.
OdbcResult ReadAll(std::unique_ptr<ado::provider::Cursor> cursor, size_t maxRows = 256);
// Runs sql; its rows, or an empty result for a statement without one.
OdbcResult Query(ado::provider::Session& session, const std::string& sql, size_t maxRows = 256);
// Runs statements that return no rows.
void Exec(ado::provider::Session& session, const std::string& sql);

// True when s is well-formed UTF-8.
bool IsValidUtf8(const std::string& s);

// A table name no other test process uses at the same time.
std::string UniqueName(const std::string& stem);

}  // namespace vantrel::test
