/*
 * Reads the diagnostic records an ODBC handle carries and turns them into error text and a
 * connection-lost flag, using SQLGetDiagRecW or, for drivers without wide calls, the ANSI
 * SQLGetDiagRec. Check passes successful codes through and throws for the rest with what Describe
 * builds: the formatted records, or else a line naming the call and its return code. A
 * process-wide map from each statement handle to its connection is filled by RememberStatement and
 * emptied by ForgetStatement. Describe uses it to ask a failed statement's connection whether it
 * is dead.
 */
#include "db/ado/odbc/OdbcDiagnostics.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "db/ado/Provider.h"
#include "db/ado/odbc/Utf16Codec.h"

namespace ado::odbc {

namespace {

// Record numbers run from 1 to this, so each loop makes at most 64 reads, plus one retry per
// record in the wide loop.
constexpr SQLSMALLINT kMaxRecords = 64;

// Used only when no record was read; any code not listed, such as SQL_SUCCESS, gets the generic
// label.
const char* ReturnCodeName(SQLRETURN rc) {
  switch (rc) {
    case SQL_ERROR: return "SQL_ERROR";
    case SQL_INVALID_HANDLE: return "SQL_INVALID_HANDLE";
    case SQL_NEED_DATA: return "SQL_NEED_DATA";
    case SQL_STILL_EXECUTING: return "SQL_STILL_EXECUTING";
    case SQL_NO_DATA: return "SQL_NO_DATA";
    default: return "unexpected return code";
  }
}

// Strips trailing newlines, carriage returns and spaces, so a message that is all blanks ends up
// empty.
void TrimTrailingSpace(std::string& text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
}

// The ANSI form: the bytes are the driver's own UTF-8, checked on the way.
std::vector<OdbcDiagnosticRecord> CollectNarrow(SQLSMALLINT handleType, SQLHANDLE handle) {
  std::vector<OdbcDiagnosticRecord> records;
  // One buffer serves every record, and this form asks only once, so a longer message keeps only
  // its first 2047 bytes.
  std::vector<SQLCHAR> message(2048);
  for (SQLSMALLINT number = 1; number <= kMaxRecords; ++number) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    const SQLRETURN rc = SQLGetDiagRec(handleType, handle, number, state, &native, message.data(),
                                       static_cast<SQLSMALLINT>(message.size()), &length);
    // SQL_NO_DATA after the last record ends the loop, and so does any error.
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) break;
    OdbcDiagnosticRecord record;
    // Always five bytes; the zeroed array leaves NUL bytes where a driver wrote a shorter state.
    record.sqlState.assign(reinterpret_cast<const char*>(state), 5);
    record.nativeError = native;
    // length is the full message length even when the message was cut, so it is clamped to the
    // buffer less its terminator: a length of 3000 keeps 2047 bytes, and a negative length keeps
    // none.
    const size_t bytes = std::min(static_cast<size_t>(length < 0 ? 0 : length), message.size() - 1);
    record.message = Utf16Codec::Sanitize(std::string_view(reinterpret_cast<const char*>(message.data()), bytes));
    TrimTrailingSpace(record.message);
    records.push_back(std::move(record));
  }
  return records;
}

// Shared by all threads; the mutex guards every lookup and change of the map.
struct StatementParents {
  std::mutex mutex;
  std::unordered_map<SQLHANDLE, SQLHANDLE> connectionOf;
};

StatementParents& Parents() {
  // Never destroyed: handles may still be freed while the process exits.
  static auto* parents = new StatementParents();
  return *parents;
}

// Reads under the same lock as the writers; an unknown statement gives SQL_NULL_HANDLE.
SQLHANDLE ConnectionOf(SQLHANDLE stmt) {
  StatementParents& parents = Parents();
  std::lock_guard lock(parents.mutex);
  const auto found = parents.connectionOf.find(stmt);
  return found == parents.connectionOf.end() ? SQL_NULL_HANDLE : found->second;
}

}  // namespace

std::vector<OdbcDiagnosticRecord> OdbcDiagnostics::Collect(SQLSMALLINT handleType, SQLHANDLE handle, bool wide) {
  std::vector<OdbcDiagnosticRecord> records;
  // A null handle yields no records, so Describe falls back to naming the call.
  if (handle == SQL_NULL_HANDLE) return records;
  if (!wide) return CollectNarrow(handleType, handle);
  std::vector<SQLWCHAR> message(1024);
  for (SQLSMALLINT number = 1; number <= kMaxRecords; ++number) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetDiagRecW(handleType, handle, number, state, &native, message.data(),
                                  static_cast<SQLSMALLINT>(message.size()), &length);
    // length counts characters. With 1024 units, a 1500-character message triggers one more call
    // with 1501 units, the extra unit holding the terminator.
    if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
      // The message was cut; ask again with room for all of it.
      message.resize(static_cast<size_t>(length) + 1);
      rc = SQLGetDiagRecW(handleType, handle, number, state, &native, message.data(),
                          static_cast<SQLSMALLINT>(message.size()), &length);
    }
    if (!Succeeded(rc)) break;
    OdbcDiagnosticRecord record;
    record.sqlState = Utf16Codec::ToUtf8(state, 5);
    record.nativeError = native;
    const size_t units = std::min(static_cast<size_t>(length < 0 ? 0 : length), message.size() - 1);
    record.message = Utf16Codec::ToUtf8(message.data(), units);
    TrimTrailingSpace(record.message);
    records.push_back(std::move(record));
  }
  return records;
}

// Records are joined by single newlines, with none at the end; no records give an empty string,
// which Describe treats as the cue for its fallback line.
std::string OdbcDiagnostics::Format(const std::vector<OdbcDiagnosticRecord>& records) {
  std::string text;
  for (const auto& record : records) {
    if (!text.empty()) text += '\n';
    text += '[';
    text += record.sqlState;
    text += "] ";
    text += record.message;
  }
  return text;
}

FailureText OdbcDiagnostics::Describe(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle,
                                      std::string_view what, bool wide) {
  const std::vector<OdbcDiagnosticRecord> records = Collect(handleType, handle, wide);
  FailureText failure;
  failure.text = Format(records);
  if (failure.text.empty()) {
    failure.text = std::string(what) + " が失敗しました (" + ReturnCodeName(rc) + ")";
  }
  failure.connectionLost = MeansConnectionLost(records);
  if (!failure.connectionLost && handleType == SQL_HANDLE_STMT) {
    // Asked after the records were read: the call replaces the connection's own.
    const SQLHANDLE dbc = ConnectionOf(handle);
    // A statement never passed to RememberStatement, or already forgotten, maps to
    // SQL_NULL_HANDLE, and its connection is not probed.
    failure.connectionLost = dbc != SQL_NULL_HANDLE && IsConnectionDead(dbc);
  }
  return failure;
}

SQLRETURN OdbcDiagnostics::Check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, std::string_view what,
                                 bool wide) {
  // SQL_NEED_DATA, SQL_STILL_EXECUTING, SQL_ERROR, SQL_INVALID_HANDLE and any other code all
  // throw.
  if (Succeeded(rc) || rc == SQL_NO_DATA) return rc;
  throw Error(Describe(rc, handleType, handle, what, wide));
}

bool OdbcDiagnostics::MeansConnectionLost(const std::vector<OdbcDiagnosticRecord>& records) {
  // starts_with("08") covers the whole class, such as 08S01 or 08003.
  return std::any_of(records.begin(), records.end(), [](const OdbcDiagnosticRecord& record) {
    // PostgreSQL's driver passes on the server's reason for ending the
    // session (an administrator's command, a crash of another backend)
    // without marking the connection dead when the next call fails to send.
    return record.sqlState.starts_with("08") || record.sqlState == "57P01" || record.sqlState == "57P02";
  });
}

bool OdbcDiagnostics::IsConnectionDead(SQLHDBC dbc) {
  SQLUINTEGER dead = SQL_CD_FALSE;
  // The attribute is an integer, so no buffer length is given; if the call fails, the connection
  // counts as alive.
  const SQLRETURN rc = SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
  return Succeeded(rc) && dead == SQL_CD_TRUE;
}

void OdbcDiagnostics::RememberStatement(SQLHSTMT stmt, SQLHDBC dbc) {
  StatementParents& parents = Parents();
  std::lock_guard lock(parents.mutex);
  // Assignment rather than insert, so a handle value reused after a free simply takes its new
  // connection.
  parents.connectionOf[stmt] = dbc;
}

void OdbcDiagnostics::ForgetStatement(SQLHSTMT stmt) noexcept {
  StatementParents& parents = Parents();
  std::lock_guard lock(parents.mutex);
  // Erasing a handle that was never remembered does nothing, so callers need not check first.
  parents.connectionOf.erase(stmt);
}

}  // namespace ado::odbc
