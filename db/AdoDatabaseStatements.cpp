// The session's statements and the values of their results.

#include "db/AdoDatabase.h"

#include <exception>
#include <string>
#include <string_view>

#include "db/AdoDatabaseInternals.h"
#include "db/ado/Command.h"
#include "db/ado/Connection.h"
#include "db/ado/DataTypes.h"
#include "db/ado/Recordset.h"

using kormdb::detail::kCommandTimeoutSeconds;
using kormdb::detail::OrEmpty;

namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Bytes of multibyte characters are >= 0x80 and never change.
std::string AsciiUpperCopy(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

bool StartsWithNoCase(std::string_view text, std::string_view keyword) {
  if (text.size() < keyword.size()) return false;
  for (size_t i = 0; i < keyword.size(); ++i) {
    if (AsciiUpper(text[i]) != AsciiUpper(keyword[i])) return false;
  }
  return true;
}

bool IsLeadingSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

struct CommandKind {
  std::string_view keyword;
  int kind;
};

constexpr CommandKind kCommandKinds[] = {
    {"SELECT", 1}, {"INSERT", 0},   {"DELETE", 0},  {"UPDATE", 0}, {"DROP", 0},
    {"REMOVE", 0}, {"CREATE", 0},   {"TRUNCATE", 0}, {"RESTORE", 0}, {"ALTER", 0},
};

}  // namespace

int CAdoDatabase::CheckCommandType(const char* lpszSQL) const {
  std::string_view text = OrEmpty(lpszSQL);
  while (!text.empty() && IsLeadingSpace(text.front())) text.remove_prefix(1);
  for (const CommandKind& row : kCommandKinds) {
    // A text that is exactly the keyword is not recognised: it must be longer.
    if (text.size() > row.keyword.size() && StartsWithNoCase(text, row.keyword)) return row.kind;
  }
  return -1;
}

void CAdoDatabase::PrepareCommand(const ado::CommandPtr& command, const ado::ConnectionPtr& connection,
                                  const char* lpszSQL, long nCommandType) {
  command->SetCommandType(nCommandType);
  command->SetActiveConnection(connection);
  command->SetCommandText(OrEmpty(lpszSQL));
  command->SetCommandTimeout(kCommandTimeoutSeconds);
}

RecordsetPtr CAdoDatabase::ExecSQL(const char* lpszSQL) {
  m_strError.clear();
  try {
    const int kind = CheckCommandType(lpszSQL);
    // Copies: a Close from another thread must not free them mid-statement.
    const ado::CommandPtr command = CommandObject();
    const ado::ConnectionPtr connection = ConnectionObject();
    if (!command || !connection) {
      DispError("");
      return nullptr;
    }
    PrepareCommand(command, connection, lpszSQL, kind == -1 ? ado::adCmdUnknown : ado::adCmdText);
    RecordsetPtr recordset = command->Execute();
    if (!recordset) {
      DispError(command->ErrorText().c_str());
      return nullptr;
    }
    // A text that starts with a statement without rows may still hold a
    // query after it: its rows are the answer.
    if (kind == 0 && !recordset->IsOpen()) return nullptr;
    return recordset;
  } catch (...) {
    DispCurrentException();
  }
  return nullptr;
}

RecordsetPtr CAdoDatabase::OpenRecordSet(const char* lpszSQL) { return OpenRecordSetWithLock(lpszSQL, ado::adLockReadOnly); }

RecordsetPtr CAdoDatabase::OpenEditRecordSet(const char* lpszSQL) {
  return OpenRecordSetWithLock(lpszSQL, ado::adLockOptimistic);
}

RecordsetPtr CAdoDatabase::OpenRecordSetWithLock(const char* lpszSQL, int nLockType) {
  m_strError.clear();
  try {
    RecordsetPtr recordset = ado::Recordset::Create();
    const ado::CommandPtr command = CommandObject();
    const ado::ConnectionPtr connection = ConnectionObject();
    if (!recordset || !command || !connection) {
      DispError("");
      return nullptr;
    }
    PrepareCommand(command, connection, lpszSQL, ado::adCmdUnknown);
    recordset->PutSource(command);
    if (!recordset->Open(ado::adOpenDynamic, nLockType, ado::adCmdUnknown)) {
      DispError(recordset->ErrorText().c_str());
      return nullptr;
    }
    return recordset;
  } catch (...) {
    DispCurrentException();
  }
  return nullptr;
}

ado::Variant CAdoDatabase::GetFieldValue(const RecordsetPtr& pRecordset, const char* lpszFieldName) {
  ado::Variant value;
  ReadFieldValue(pRecordset, lpszFieldName, value);
  return value;
}

template <typename Locate>
bool CAdoDatabase::ReadField(const RecordsetPtr& pRecordset, ado::Variant& value, Locate locate) {
  m_strError.clear();
  try {
    if (!pRecordset) {
      value = ado::Variant::MakeNull();
      DispError("");
      return false;
    }
    if (pRecordset->RecordCount() == 0) {
      value = ado::Variant::MakeNull();
      return true;
    }
    const long index = locate(*pRecordset);
    if (index < 0) {
      value = ado::Variant::MakeNull();
      return false;
    }
    value = pRecordset->ValueAt(index);
    return true;
  } catch (...) {
    DispCurrentException();
  }
  value = ado::Variant::MakeNull();
  return false;
}

bool CAdoDatabase::ReadFieldValue(const RecordsetPtr& pRecordset, const char* lpszFieldName, ado::Variant& value) {
  const std::string_view name = OrEmpty(lpszFieldName);
  return ReadField(pRecordset, value, [&](ado::Recordset& records) -> long {
    // Collect gives Null both for an SQL NULL and for a failure; the field
    // index and the current row tell them apart. The value is then read by
    // the index just found: a second look-up by name per value is what a
    // result of millions of rows would pay for.
    const long index = records.FieldIndex(name);
    if (index < 0 || records.IsEOF()) {
      records.Collect(name);
      DispError(records.ErrorText().c_str());
      return -1;
    }
    return index;
  });
}

ado::Variant CAdoDatabase::GetFieldValue(const RecordsetPtr& pRecordset, long nFieldIndex) {
  ado::Variant value;
  ReadFieldValue(pRecordset, nFieldIndex, value);
  return value;
}

bool CAdoDatabase::ReadFieldValue(const RecordsetPtr& pRecordset, long nFieldIndex, ado::Variant& value) {
  return ReadField(pRecordset, value, [&](ado::Recordset& records) -> long {
    // ValueAt gives Null for a failure as for an SQL NULL; the same checks
    // as a read by name tell them apart.
    if (!records.IsOpen()) {
      DispError("レコードセットは閉じられています。");
      return -1;
    }
    if (nFieldIndex < 0 || nFieldIndex >= records.FieldCount()) {
      DispError(("レコードセットにフィールド番号 " + std::to_string(nFieldIndex) + " がありません。").c_str());
      return -1;
    }
    if (records.IsEOF()) {
      DispError("現在の行がありません（レコードセットの終端です）。");
      return -1;
    }
    return nFieldIndex;
  });
}

bool CAdoDatabase::MoveNextRow(const RecordsetPtr& pRecordset) {
  if (pRecordset->MoveNext()) return true;
  // MoveNext also answers false when already at the end; only a failed fetch
  // is an error.
  if (pRecordset->ErrorText().empty() && pRecordset->IsEOF()) return true;
  DispError(pRecordset->ErrorText().c_str());
  return false;
}

int CAdoDatabase::IsReserve(const char* lpszWord) const {
  if (lpszWord == nullptr) return 0;
  const std::string word = AsciiUpperCopy(lpszWord);
  switch (m_eDBType) {
    case DB_SQLSERVER:
      return m_mapReserveSqlServer.contains(word) ? 1 : 0;
    case DB_ODBC:
      return m_mapReserveOdbc.contains(word) ? 1 : 0;
    default:
      return 0;
  }
}
