/*
 * Reads query results fully into memory for the ODBC tests and supplies two small helpers. Query
 * and Exec pass the SQL to Session::Execute with a 30 argument and hand the returned cursor to
 * ReadAll. ReadAll copies the field list, then calls FetchBlock into one row-major vector until it
 * reports zero rows. The helpers check UTF-8 structure and build table names that do not collide.
 */
#include "tests/odbc/OdbcTestSupport.h"

#include <unistd.h>

#include <atomic>

#include "db/ado/odbc/OdbcCursor.h"

namespace vantrel::test {

OdbcResult ReadAll(std::unique_ptr<ado::provider::Cursor> cursor, size_t maxRows) {
  OdbcResult result;
  if (!cursor) return result;
  result.fields = cursor->Fields();
  // The body is empty because each FetchBlock call fills result.values itself; the loop ends at
  // the first call that yields no rows.
  while (cursor->FetchBlock(result.values, maxRows) > 0) {
  }
  if (auto* odbc = dynamic_cast<ado::odbc::OdbcCursor*>(cursor.get())) result.rowsPerFetch = odbc->RowsPerFetch();
  return result;
}

OdbcResult Query(ado::provider::Session& session, const std::string& sql, size_t maxRows) {
  return ReadAll(session.Execute(sql, 30), maxRows);
}

void Exec(ado::provider::Session& session, const std::string& sql) { ReadAll(session.Execute(sql, 30)); }

bool IsValidUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and
    // 11110xxx is 4. Anything else is rejected, such as a stray continuation byte. For example
    // 0xE6 >> 4 is 14, so it starts 3 bytes.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

std::string UniqueName(const std::string& stem) {
  static std::atomic<int> counter{0};
  // The pid keeps concurrent test processes apart and the atomic counter keeps calls within one
  // process apart. For example, the second call with stem t in pid 42 gives t_42_1.
  return stem + "_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
}

}  // namespace vantrel::test
