/*
 * Reads the rows of a statement that has been stepped once into a flat Variant vector, each row's
 * cells in column order. The constructor describes the columns from their declared types, falling
 * back to the first row's storage class, and records per column what an INTEGER cell becomes.
 * FetchBlock then steps under the connection's mutex, ReadCell turns each cell into a Variant, and
 * Finish finalises the statement as soon as stepping stops. A failed step is kept in m_failure and
 * thrown on the next call, so the rows read before it are delivered first.
 */
#include "db/ado/sqlite/SqliteCursor.h"

#include <sqlite3.h>

#include <limits>

#include "db/ado/DataTypes.h"
#include "db/ado/sqlite/SqliteDatabase.h"
#include "db/ado/sqlite/SqliteTypeMap.h"

namespace ado::provider {

namespace {

// Holds a connection's mutex for a scope (nothing in single-thread builds).
class ConnectionLock {
 public:
  explicit ConnectionLock(sqlite3* db) : m_mutex(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(m_mutex); }
  ~ConnectionLock() { sqlite3_mutex_leave(m_mutex); }
  ConnectionLock(const ConnectionLock&) = delete;
  ConnectionLock& operator=(const ConnectionLock&) = delete;

 private:
  sqlite3_mutex* m_mutex;
};

template <typename T>
bool Fits(std::int64_t value) {
  return value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max();
}

}  // namespace

// DescribeColumns must run before Finish: it reads names, declared types and the first row's
// storage class from the live statement, which Finish would null out.
SqliteCursor::SqliteCursor(std::shared_ptr<SqliteDatabase> database, sqlite3_stmt* statement, int firstStep)
    : m_database(std::move(database)), m_statement(statement), m_state(firstStep) {
  DescribeColumns();
  // With no first row, whether from SQLITE_DONE or an error, the statement is finalised at once
  // and FetchBlock returns 0 rows.
  if (m_state != SQLITE_ROW) Finish();
}

SqliteCursor::~SqliteCursor() { Finish(); }

size_t SqliteCursor::FetchBlock(std::vector<Variant>& out, size_t maxRows) {
  // A failure kept by the previous block's last step is thrown here, before anything is read. It
  // is moved out and cleared, so a call after the throw returns 0 rows instead of throwing again.
  if (!m_failure.empty()) {
    std::string failure = std::move(m_failure);
    m_failure.clear();
    throw Error(failure);
  }
  const int columns = static_cast<int>(m_fields.size());
  // Room is reserved only while a row waits; for example, maxRows 100 over 5 columns reserves 500
  // more slots.
  if (m_state == SQLITE_ROW) out.reserve(out.size() + maxRows * m_fields.size());
  size_t rows = 0;
  {
    // The connection's (recursive) mutex is held for the whole block: the
    // value objects that ReadCell reads are safe only under it, and the calls
    // that lock it re-enter cheaply instead of locking per cell.
    ConnectionLock lock(m_database->Get());
    while (rows < maxRows && m_state == SQLITE_ROW) {
      for (int column = 0; column < columns; ++column) out.push_back(ReadCell(column));
      ++rows;
      m_state = sqlite3_step(m_statement);
      if (m_state != SQLITE_ROW) {
        // The message is read while the lock is still held, so it is the one that this step left
        // on the connection.
        if (m_state != SQLITE_DONE) m_failure = m_database->ErrorMessage(m_state);
        // Finalised at once: a finished read holds no lock on the file.
        Finish();
      }
    }
  }
  if (rows == 0 && !m_failure.empty()) {
    std::string failure = std::move(m_failure);
    m_failure.clear();
    throw Error(failure);
  }
  return rows;
}

void SqliteCursor::DescribeColumns() {
  sqlite3* db = m_database->Get();
  const int count = sqlite3_column_count(m_statement);
  m_fields.resize(static_cast<size_t>(count));
  // Every column starts as I8; the switch at the end of the loop sets its real kind.
  m_integerKinds.resize(static_cast<size_t>(count), IntegerKind::I8);
  for (int i = 0; i < count; ++i) {
    FieldInfo& field = m_fields[static_cast<size_t>(i)];
    const char* name = sqlite3_column_name(m_statement, i);
    field.name = name != nullptr ? name : "";

    const char* declared = sqlite3_column_decltype(m_statement, i);
    SqliteColumnType type = MapSqliteDeclaredType(declared != nullptr ? declared : "");
    // adEmpty is what the declared-type map gives when the type tells nothing.
    if (type.type == adEmpty) {
      // An expression, or a declared type that says nothing: the first
      // value's storage class tells, as far as there is a first value.
      type = MapSqliteStorageClass(m_state == SQLITE_ROW ? sqlite3_column_type(m_statement, i) : SQLITE_NULL);
    }
    field.type = type.type;
    field.definedSize = type.definedSize;
    // Every column starts nullable; only a NOT NULL found in the table's metadata clears this
    // below.
    field.attributes = type.attributes | adFldMayBeNull;

    const char* table = sqlite3_column_table_name(m_statement, i);
    const char* origin = sqlite3_column_origin_name(m_statement, i);
    const char* schema = sqlite3_column_database_name(m_statement, i);
    // Only a column taken straight from a table has both names; an expression keeps the defaults
    // set above.
    if (table != nullptr && origin != nullptr) {
      int notNull = 0;
      int primaryKey = 0;
      int autoIncrement = 0;
      if (sqlite3_table_column_metadata(db, schema, table, origin, nullptr, nullptr, &notNull, &primaryKey,
                                        &autoIncrement) == SQLITE_OK) {
        if (notNull) field.attributes &= ~static_cast<long>(adFldMayBeNull);
        field.isKeyColumn = primaryKey != 0;
        field.isAutoIncrement = autoIncrement != 0;
      }
    }

    IntegerKind& kind = m_integerKinds[static_cast<size_t>(i)];
    // Only these four ADO types narrow their integers; any other column type, including a REAL or
    // TEXT one holding an integer, gets I8.
    switch (field.type) {
      case adInteger:
        kind = IntegerKind::I4;
        break;
      case adSmallInt:
        kind = IntegerKind::I2;
        break;
      case adUnsignedTinyInt:
        kind = IntegerKind::UI1;
        break;
      case adBoolean:
        kind = IntegerKind::Bool;
        break;
      default:
        kind = IntegerKind::I8;
        break;
    }
  }
}

Variant SqliteCursor::ReadCell(int column) const {
  // One sqlite3_column_value instead of a locking sqlite3_column_* call per
  // property; FetchBlock holds the connection's mutex meanwhile.
  sqlite3_value* value = sqlite3_column_value(m_statement, column);
  // The type is taken per cell rather than per column, since SQLite may store any class in any
  // column.
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: {
      const std::int64_t number = sqlite3_value_int64(value);
      // A number that does not fit falls through to a wider kind. In an I2 column 70000 becomes
      // I4, and 5000000000 becomes I8. In a Bool column 2 becomes true.
      switch (m_integerKinds[static_cast<size_t>(column)]) {
        case IntegerKind::I4:
          if (Fits<std::int32_t>(number)) return Variant::FromI4(static_cast<std::int32_t>(number));
          break;
        case IntegerKind::I2:
          if (Fits<std::int16_t>(number)) return Variant::FromI2(static_cast<std::int16_t>(number));
          if (Fits<std::int32_t>(number)) return Variant::FromI4(static_cast<std::int32_t>(number));
          break;
        case IntegerKind::UI1:
          if (Fits<std::uint8_t>(number)) return Variant::FromUI1(static_cast<std::uint8_t>(number));
          if (Fits<std::int32_t>(number)) return Variant::FromI4(static_cast<std::int32_t>(number));
          break;
        case IntegerKind::Bool:
          return Variant::FromBool(number != 0);
        case IntegerKind::I8:
          break;
      }
      return Variant::FromI8(number);
    }
    case SQLITE_FLOAT:
      return Variant::FromR8(sqlite3_value_double(value));
    case SQLITE_TEXT: {
      // text before bytes, as SQLite asks; the length keeps embedded NULs.
      const unsigned char* text = sqlite3_value_text(value);
      const int size = sqlite3_value_bytes(value);
      // A null pointer becomes an empty String, since building a std::string from a null pointer
      // is undefined.
      if (text == nullptr) return Variant::FromString(std::string());
      return Variant::FromString(std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size)));
    }
    case SQLITE_BLOB: {
      const void* bytes = sqlite3_value_blob(value);
      const int size = sqlite3_value_bytes(value);
      // SQLite gives a null pointer for a zero-length blob; it becomes an empty Binary.
      if (bytes == nullptr) return Variant::FromBinary(std::string());
      return Variant::FromBinary(std::string(static_cast<const char*>(bytes), static_cast<size_t>(size)));
    }
    default:
      // SQLITE_NULL, the only storage class left.
      return Variant::MakeNull();
  }
}

// Finish may run more than once (from the constructor, FetchBlock and the destructor); the null
// check makes the later calls do nothing. Only a pending SQLITE_ROW is turned into SQLITE_DONE, so
// an error code in m_state stays.
void SqliteCursor::Finish() {
  if (m_statement != nullptr) {
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
  }
  if (m_state == SQLITE_ROW) m_state = SQLITE_DONE;
}

}  // namespace ado::provider
