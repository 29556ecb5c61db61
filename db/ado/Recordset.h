#pragma once
// The stand-in for ADO's Recordset: the rows of one result, walked forward.
//
// A statement's record set streams: rows arrive from the provider in blocks,
// RecordCount() is -1 while the count is unknown and 0 when the result is
// known to be empty. Schema record sets are materialised and exact. Field
// lookup by name is a hash lookup that ignores ASCII letter case, as ADO's
// does; the first field of a name wins.
//
// No member throws. A failure (a lost connection while fetching, an unknown
// field name, no current row) returns false / Null and keeps ErrorText();
// after a failed fetch the record set is at EOF. One thread at a time.

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/ado/DataTypes.h"
#include "db/ado/Field.h"
#include "db/ado/Forward.h"
#include "db/ado/Variant.h"

namespace ado {

namespace provider {
class Cursor;
class Session;
}

class Recordset : public std::enable_shared_from_this<Recordset> {
 public:
  static RecordsetPtr Create();
  ~Recordset();

  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  // Source = a command (by reference); Open then executes it.
  void PutSource(CommandPtr command) { m_source = std::move(command); }
  // Executes the source command. Cursor and lock types are accepted as ADO
  // takes them; rows are always read forward. False on failure.
  bool Open(int cursorType = adOpenForwardOnly, int lockType = adLockReadOnly, long options = adCmdUnknown);

  bool IsOpen() const { return m_open; }
  // True after the last row, on an empty or closed record set, or after a failure.
  bool IsEOF() const;
  // Moves to the next row. False on failure or when already at EOF.
  bool MoveNext();
  // -1 unknown, 0 empty, exact for materialised record sets.
  long RecordCount() const;

  // The current row's value of the named field (Collect). Null with
  // ErrorText() set when the name is unknown or there is no current row.
  const Variant& Collect(std::string_view fieldName);
  // Index of the named field or -1.
  long FieldIndex(std::string_view fieldName) const;
  // The current row's value by index; Null when out of range or no row.
  const Variant& ValueAt(long index) const;

  // Releases the rows (and the provider's statement).
  void Close();

  long FieldCount() const { return static_cast<long>(m_fields.size()); }
  Field GetField(long index) const { return Field(this, index); }
  const FieldInfo& GetFieldInfo(long index) const;

  const std::string& ErrorText() const { return m_error; }

  // Builders for the layer itself: a streaming record set over a provider
  // cursor, a closed one, or a materialised one.
  // FromCursor keeps keepAlive's provider session alive while rows stream, so
  // the record set stays readable after the connection's Close. It reads the
  // first block at once; a failure there leaves the record set at EOF with
  // ErrorText() set.
  static RecordsetPtr FromCursor(std::unique_ptr<provider::Cursor> cursor, ConnectionPtr keepAlive);
  static RecordsetPtr MakeClosed();
  static RecordsetPtr FromRows(std::vector<FieldInfo> fields, std::vector<Variant> rowMajorValues);

 private:
  // ASCII case-insensitive hashing and comparison of field names; both take
  // string_view so that a lookup never builds a std::string.
  struct FieldNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const noexcept;
  };
  struct FieldNameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept;
  };

  Recordset() = default;
  bool FetchNextBlock();
  // Keeps e's text as the error and tells the connection when it is gone.
  void NoteFailure(const std::exception& e);
  void SetFields(std::vector<FieldInfo> fields);
  void TakeOver(Recordset& other);
  void ReleaseRows();
  long LookUp(std::string_view fieldName) const;

  CommandPtr m_source;
  // The connection the rows come from, told when a fetch finds it gone.
  std::weak_ptr<Connection> m_connection;
  // Declared before m_cursor so that the cursor (the provider's statement) is
  // destroyed first and the session it runs on last.
  std::shared_ptr<provider::Session> m_session;
  std::unique_ptr<provider::Cursor> m_cursor;
  std::vector<FieldInfo> m_fields;
  std::unordered_map<std::string, long, FieldNameHash, FieldNameEqual> m_fieldIndex;
  std::vector<long> m_nameOwner;     // per field: the index its name finds (the first of that name)
  mutable size_t m_nextGuess = 0;    // the field after the one looked up last
  std::vector<Variant> m_block;  // rows of the current block, row-major
  size_t m_blockRows = 0;
  size_t m_row = 0;              // current row within the block
  bool m_open = false;
  bool m_cursorDone = false;
  bool m_materialised = false;
  long m_recordCount = -1;
  std::string m_error;
};

}  // namespace ado
