/*
 * Implements the forward-only record set: a provider cursor's rows are pulled a block at a time
 * into m_block, and MoveNext walks a row index through it, fetching the next block when the index
 * passes the end. FromCursor, FromRows and MakeClosed build the three kinds, and Open takes over
 * what its command returns. Failures go into m_error instead of escaping, and a lost connection is
 * reported to the owning Connection.
 */
#include "db/ado/Recordset.h"

#include <algorithm>
#include <exception>

#include "db/ado/AsciiCase.h"
#include "db/ado/Command.h"
#include "db/ado/Connection.h"
#include "db/ado/Provider.h"

namespace ado {

namespace {

// A block holds about this many values: a few hundred rows of a narrow
// result, fewer rows of a wide one.
constexpr size_t kBlockValues = 8192;
constexpr size_t kMinBlockRows = 16;
constexpr size_t kMaxBlockRows = 512;

// 4 fields give 8192 / 4 = 2048, clamped to 512 rows; 100 fields give 81; 1000 give 8, raised to
// 16; 0 fields count as 1.
size_t BlockRows(size_t fieldCount) {
  return std::clamp(kBlockValues / std::max<size_t>(fieldCount, 1), kMinBlockRows, kMaxBlockRows);
}

const Variant& NullValue() {
  static const Variant value = Variant::MakeNull();
  return value;
}

}  // namespace

size_t Recordset::FieldNameHash::operator()(std::string_view name) const noexcept {
  // FNV-1a over the lower-cased bytes.
  size_t hash = 14695981039346656037ull;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(ToLowerAscii(c));
    hash *= 1099511628211ull;
  }
  return hash;
}

bool Recordset::FieldNameEqual::operator()(std::string_view a, std::string_view b) const noexcept {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
  }
  return true;
}

// The constructor is private, out of std::make_shared's reach, so the object is built with new
// inside the class.
RecordsetPtr Recordset::Create() { return RecordsetPtr(new Recordset()); }

Recordset::~Recordset() = default;

bool Recordset::Open(int /*cursorType*/, int /*lockType*/, long /*options*/) {
  m_error.clear();
  try {
    if (m_open) {
      m_error = "レコードセットはすでに開かれています。";
      return false;
    }
    if (!m_source) {
      m_error = "レコードセットに元のコマンドがありません。";
      return false;
    }
    RecordsetPtr result = m_source->Execute();
    // A null result counts as failure; the command's own error text is used when it has one.
    if (!result) {
      m_error = m_source->ErrorText().empty() ? "コマンドが失敗しました。" : m_source->ErrorText();
      return false;
    }
    // A statement without rows leaves this record set closed, as ADO does.
    TakeOver(*result);
    return true;
  } catch (const std::exception& e) {
    m_error = e.what();
  } catch (...) {
    m_error = "レコードセットを開く途中で予期しないエラーが発生しました。";
  }
  return false;
}

bool Recordset::IsEOF() const { return !m_open || m_row >= m_blockRows; }

bool Recordset::MoveNext() {
  m_error.clear();
  if (!m_open) {
    m_error = "レコードセットは閉じられています。";
    return false;
  }
  if (m_row >= m_blockRows) {
    m_error = "現在の行がありません（レコードセットの終端です）。";
    return false;
  }
  ++m_row;
  // Leaving a block's last row fetches the next; a failed fetch returns false with the error kept
  // and the record set at EOF.
  if (m_row >= m_blockRows && !m_cursorDone) return FetchNextBlock();
  return true;
}

long Recordset::RecordCount() const {
  if (!m_open) return -1;
  return m_recordCount;
}

const Variant& Recordset::Collect(std::string_view fieldName) {
  m_error.clear();
  if (!m_open) {
    m_error = "レコードセットは閉じられています。";
    return NullValue();
  }
  const long index = LookUp(fieldName);
  if (index < 0) {
    m_error = "レコードセットにフィールド \"" + std::string(fieldName) + "\" がありません。";
    return NullValue();
  }
  if (m_row >= m_blockRows) {
    m_error = "現在の行がありません（レコードセットの終端です）。";
    return NullValue();
  }
  // Row-major: in a 5-field block, row 2's field 3 is value 2 * 5 + 3 = 13.
  return m_block[m_row * m_fields.size() + static_cast<size_t>(index)];
}

long Recordset::FieldIndex(std::string_view fieldName) const { return LookUp(fieldName); }

long Recordset::LookUp(std::string_view fieldName) const {
  // Callers mostly read a row's fields in their order, so the field after the
  // last one found is tried before the hash.
  if (m_nextGuess < m_fields.size() && FieldNameEqual()(m_fields[m_nextGuess].name, fieldName)) {
    // m_nameOwner turns the guessed position into the first field of that name, so a duplicate
    // name finds the same index as the hash.
    const long index = m_nameOwner[m_nextGuess];
    m_nextGuess = static_cast<size_t>(index) + 1;
    return index;
  }
  auto it = m_fieldIndex.find(fieldName);
  if (it == m_fieldIndex.end()) return -1;
  m_nextGuess = static_cast<size_t>(it->second) + 1;
  return it->second;
}

const Variant& Recordset::ValueAt(long index) const {
  if (!m_open || index < 0 || static_cast<size_t>(index) >= m_fields.size() || m_row >= m_blockRows) {
    return NullValue();
  }
  return m_block[m_row * m_fields.size() + static_cast<size_t>(index)];
}

void Recordset::Close() {
  m_error.clear();
  // ReleaseRows leaves m_source in place, so a later Open can run the command again.
  ReleaseRows();
}

const FieldInfo& Recordset::GetFieldInfo(long index) const {
  static const FieldInfo empty;
  if (index < 0 || static_cast<size_t>(index) >= m_fields.size()) return empty;
  return m_fields[static_cast<size_t>(index)];
}

RecordsetPtr Recordset::FromCursor(std::unique_ptr<provider::Cursor> cursor, ConnectionPtr keepAlive) {
  // A statement without a result set gives a closed record set.
  if (!cursor) return MakeClosed();
  RecordsetPtr result = Create();
  try {
    // Holding the session itself keeps the provider connection usable after the Connection's
    // Close, while the Connection is held only weakly.
    if (keepAlive) result->m_session = keepAlive->SharedSession();
    result->m_connection = keepAlive;
    result->SetFields(cursor->Fields());
    result->m_cursor = std::move(cursor);
    result->m_open = true;
    // A first fetch that succeeds with no rows makes the count a known 0; otherwise it stays -1,
    // since no total is kept while streaming.
    if (result->FetchNextBlock() && result->m_blockRows == 0) result->m_recordCount = 0;
  } catch (const std::exception& e) {
    result->NoteFailure(e);
  } catch (...) {
    result->m_error = "最初の行の読み込み中に予期しないエラーが発生しました。";
  }
  return result;
}

RecordsetPtr Recordset::MakeClosed() {
  RecordsetPtr result = Create();
  result->m_cursorDone = true;
  return result;
}

RecordsetPtr Recordset::FromRows(std::vector<FieldInfo> fields, std::vector<Variant> rowMajorValues) {
  RecordsetPtr result = Create();
  // Values past the last whole row are cut off: 2 fields and 7 values give 3 rows and keep 6
  // values; no fields give no rows.
  size_t rows = fields.empty() ? 0 : rowMajorValues.size() / fields.size();
  rowMajorValues.resize(rows * fields.size());
  result->SetFields(std::move(fields));
  result->m_block = std::move(rowMajorValues);
  result->m_blockRows = rows;
  result->m_open = true;
  result->m_cursorDone = true;
  result->m_materialised = true;
  result->m_recordCount = static_cast<long>(rows);
  return result;
}

bool Recordset::FetchNextBlock() {
  // Refilled in place, so a long result re-uses one block's memory, the
  // values' text included.
  m_blockRows = 0;
  m_row = 0;
  try {
    size_t rows = 0;
    if (m_cursor) {
      rows = m_cursor->RefillBlock(m_block, BlockRows(m_fields.size()));
    } else {
      m_block.clear();
    }
    // A provider must return exactly rows times the field count values; any other count is handled
    // as a failed fetch.
    if (m_block.size() != rows * m_fields.size()) {
      throw Error("プロバイダーが返した値の数が正しくありません。");
    }
    m_blockRows = rows;
    if (rows == 0) {
      // The end: let the statement and, after a Close of the connection, the
      // session go now rather than when the record set is released.
      m_cursorDone = true;
      m_cursor.reset();
      m_session.reset();
    }
    return true;
  } catch (const std::exception& e) {
    NoteFailure(e);
  } catch (...) {
    m_error = "行の読み込み中に予期しないエラーが発生しました。";
  }
  // After any failure the record set stays at EOF for good: rows dropped, cursor and session
  // released, no further fetch.
  m_block.clear();
  m_blockRows = 0;
  m_cursorDone = true;
  m_cursor.reset();
  m_session.reset();
  return false;
}

void Recordset::NoteFailure(const std::exception& e) {
  m_error = e.what();
  if (!LostConnection(e)) return;
  // Only an Error flagged as a lost connection is passed on, and only while the Connection still
  // exists.
  if (const ConnectionPtr connection = m_connection.lock()) connection->NoteConnectionLost();
}

void Recordset::SetFields(std::vector<FieldInfo> fields) {
  m_fields = std::move(fields);
  m_fieldIndex.clear();
  m_fieldIndex.reserve(m_fields.size());
  m_nameOwner.assign(m_fields.size(), 0);
  m_nextGuess = 0;
  // With fields ID, Name, id the map holds ID as 0 and Name as 1, and m_nameOwner is 0, 1, 0.
  for (size_t i = 0; i < m_fields.size(); ++i) {
    // emplace keeps an existing entry: the first field of a name wins.
    m_nameOwner[i] = m_fieldIndex.emplace(m_fields[i].name, static_cast<long>(i)).first->second;
  }
}

// Moves another record set's rows, cursor and ownership into this one after dropping this one's
// own; the other ends closed, so only this object fetches from the cursor.
void Recordset::TakeOver(Recordset& other) {
  ReleaseRows();
  m_connection = std::move(other.m_connection);
  m_session = std::move(other.m_session);
  m_cursor = std::move(other.m_cursor);
  m_fields = std::move(other.m_fields);
  m_fieldIndex = std::move(other.m_fieldIndex);
  m_nameOwner = std::move(other.m_nameOwner);
  m_nextGuess = 0;
  m_block = std::move(other.m_block);
  m_blockRows = other.m_blockRows;
  m_row = other.m_row;
  m_open = other.m_open;
  m_cursorDone = other.m_cursorDone;
  m_materialised = other.m_materialised;
  m_recordCount = other.m_recordCount;
  other.ReleaseRows();
}

void Recordset::ReleaseRows() {
  // The statement goes before the session it runs on.
  m_cursor.reset();
  m_session.reset();
  m_connection.reset();
  // Swapping with an empty vector frees the block's memory, which clear alone would keep.
  std::vector<Variant>().swap(m_block);
  m_fields.clear();
  m_fieldIndex.clear();
  m_nameOwner.clear();
  m_nextGuess = 0;
  m_blockRows = 0;
  m_row = 0;
  m_open = false;
  m_cursorDone = true;
  m_materialised = false;
  m_recordCount = -1;
}

}  // namespace ado
