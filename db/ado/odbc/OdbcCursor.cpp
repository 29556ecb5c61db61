/*
 * Reads the rows of an executed ODBC statement into a flat vector of Variant values, one cell per
 * column, row after row. The constructor describes every column (name, ADO type, nullability,
 * auto-increment) and then either binds column-wise arrays sized to a byte budget or falls back to
 * one-row fetches read with SQLGetData. FetchBlock and RefillBlock both go through FetchRows,
 * which pulls rowsets with FetchNextRowset and turns each cell into a Variant: common kinds come
 * straight from the bound arrays, the rest through BoundValue, and overlong or unbound cells
 * through ReadLong, with special text forms resolved by TextCell. When rows run out the cursor
 * unbinds and steps over later results; m_done, also set on any thrown failure, stops further
 * fetching.
 */
#include "db/ado/odbc/OdbcCursor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "db/ado/DataTypes.h"
#include "db/ado/odbc/OdbcConnection.h"
#include "db/ado/odbc/OdbcDiagnostics.h"
#include "db/ado/odbc/PostgresTextValue.h"
#include "db/ado/odbc/SqliteTextValue.h"
#include "db/ado/odbc/Utf16Codec.h"

namespace ado::odbc {

namespace {

// Bound buffers of one rowset stay under this many bytes.
constexpr size_t kRowsetBudget = 4 * 1024 * 1024;
// Upper clamp on rows per rowset even when the budget allows more: a row of one 8-byte integer
// plus its 8-byte indicator would give 4 MiB / 16 = 262144 rows, cut to 500.
constexpr size_t kMaxRowsPerFetch = 500;
// First SQLGetData buffer for a column without a bound size, counted in SQLWCHAR units (8192
// bytes); ReadLong doubles it per further chunk up to kMaxChunkUnits.
constexpr size_t kFirstChunkUnits = 4096;
constexpr size_t kMaxChunkUnits = 1024 * 1024;

// Only the date fields are set; the time fields keep DateTime's defaults.
Variant DateValue(const SQL_DATE_STRUCT& d) {
  DateTime t;
  t.year = d.year, t.month = d.month, t.day = d.day;
  return Variant::FromDate(t);
}

Variant TimeValue(const SQL_TIME_STRUCT& d) {
  DateTime t;  // a time of day is a time on the zero date, as ADO shows it
  t.hour = d.hour, t.minute = d.minute, t.second = d.second;
  return Variant::FromDate(t);
}

// The fraction is passed on unchanged; ODBC gives it in nanoseconds.
Variant TimestampValue(const SQL_TIMESTAMP_STRUCT& d) {
  DateTime t;
  t.year = d.year, t.month = d.month, t.day = d.day;
  t.hour = d.hour, t.minute = d.minute, t.second = d.second;
  t.nanosecond = static_cast<int>(d.fraction);
  return Variant::FromDate(t);
}

// The narrowest kind that holds the value exactly, as far as the column's
// declared kind allows.
Variant IntegerValue(SQLBIGINT v) {
  // For example -5 becomes I4, while 3000000000 is above INT32_MAX and becomes I8.
  if (v >= INT32_MIN && v <= INT32_MAX) return Variant::FromI4(static_cast<std::int32_t>(v));
  return Variant::FromI8(v);
}

Variant UnsignedIntegerValue(SQLBIGINT v) {
  // Negative values also become I8, not UI4: -1 gives I8, 4000000000 gives UI4.
  if (v >= 0 && v <= static_cast<SQLBIGINT>(UINT32_MAX)) return Variant::FromUI4(static_cast<std::uint32_t>(v));
  return Variant::FromI8(v);
}

Variant TinyValue(SQLSMALLINT v) {
  // 0 to 255 becomes UI1; -1 or 300 becomes I2.
  return v >= 0 && v <= 255 ? Variant::FromUI1(static_cast<std::uint8_t>(v)) : Variant::FromI2(v);
}

// The same kinds as IntegerValue, UnsignedIntegerValue and TinyValue, set in place.
void SetInteger(Variant& cell, SQLBIGINT v) {
  // Used on bound rows, where the cell already in the output is overwritten rather than replaced
  // by a new Variant.
  if (v >= INT32_MIN && v <= INT32_MAX) {
    cell.SetI4(static_cast<std::int32_t>(v));
  } else {
    cell.SetI8(v);
  }
}

void SetUnsignedInteger(Variant& cell, SQLBIGINT v) {
  if (v >= 0 && v <= static_cast<SQLBIGINT>(UINT32_MAX)) {
    cell.SetUI4(static_cast<std::uint32_t>(v));
  } else {
    cell.SetI8(v);
  }
}

void SetTiny(Variant& cell, SQLSMALLINT v) {
  if (v >= 0 && v <= 255) {
    cell.SetUI1(static_cast<std::uint8_t>(v));
  } else {
    cell.SetI2(v);
  }
}

// Any braces are dropped and the rest upper-cased inside one pair of braces, so "a1-b2" and
// "{a1-b2}" both give "{A1-B2}"; the shape and length are not checked.
Variant GuidValue(const std::string& text) {
  std::string guid = "{";
  for (char c : text) {
    if (c != '{' && c != '}') guid += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  guid += '}';
  return Variant::FromGuid(std::move(guid));
}

// The value of a cell read as text; TextCell resolves the PostgreSQL
// driver's date placeholders before.
Variant TextValue(const OdbcColumnType& type, std::string text) {
  // Driver-specific text forms are resolved first; only Plain falls through to the switch on kind.
  switch (type.textForm) {
    case OdbcTextForm::ServerDateTime:
    case OdbcTextForm::PlainDateTime: return PostgresTextValue::DateTime(std::move(text));
    case OdbcTextForm::ServerMoney: return PostgresTextValue::Money(std::move(text));
    case OdbcTextForm::SqliteStorage: return SqliteTextValue::FromText(std::move(text), type.kind);
    case OdbcTextForm::SqliteCharacter: return SqliteTextValue::FromCharacterText(std::move(text));
    case OdbcTextForm::Plain: break;
  }
  switch (type.kind) {
    // A decimal stays as its text digits; Variant::FromDecimal takes it from there.
    case OdbcValueKind::Decimal: return Variant::FromDecimal(std::move(text));
    case OdbcValueKind::Guid: return GuidValue(text);
    default: return Variant::FromString(std::move(text));
  }
}

// Sixteen bytes at a time, and the last eight as one word: this runs over
// every text cell of every row.
bool IsAscii(std::string_view bytes) {
  // Each byte's top bit set in this mask marks a non-ASCII byte; words are ORed together and
  // tested once at the end.
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  const size_t size = bytes.size();
  const char* data = bytes.data();
  // Below eight bytes there is no whole word to load, so bytes are checked one by one.
  if (size < sizeof(std::uint64_t)) {
    for (char c : bytes) {
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
  }
  const auto word = [data](size_t at) {
    std::uint64_t value;
    std::memcpy(&value, data + at, sizeof value);
    return value;
  };
  std::uint64_t high = word(size - sizeof(std::uint64_t));
  size_t i = 0;
  // memcpy in the lambda loads each word without relying on the alignment of data.
  for (; i + 2 * sizeof(std::uint64_t) <= size; i += 2 * sizeof(std::uint64_t)) {
    high |= word(i) | word(i + sizeof(std::uint64_t));
  }
  if (i + sizeof(std::uint64_t) <= size) high |= word(i);
  return (high & kHighBits) == 0;
}

// Text a driver gave as UTF-8 bytes; broken sequences are replaced, so that
// no invalid UTF-8 leaves the layer.
std::string Utf8Text(std::string_view bytes) {
  // ASCII is already valid UTF-8 and is copied as is; only other bytes go through Sanitize.
  return IsAscii(bytes) ? std::string(bytes) : Utf16Codec::Sanitize(bytes);
}

// Appends rather than returns, so a cell's existing text storage is reused.
void AppendUtf8Text(std::string_view bytes, std::string& out) {
  if (IsAscii(bytes)) {
    out.append(bytes);
  } else {
    out.append(Utf16Codec::Sanitize(bytes));
  }
}

// The kind of value a Plain text cell of kind becomes where it can be
// written in place; Empty where it takes the general way (a GUID).
VariantKind InPlaceTextKind(const OdbcColumnType& type) {
  // Non-Plain forms need TextValue's parsing and so cannot be written in place.
  if (type.textForm != OdbcTextForm::Plain) return VariantKind::Empty;
  switch (type.kind) {
    case OdbcValueKind::Text: return VariantKind::String;
    case OdbcValueKind::Decimal: return VariantKind::Decimal;
    default: return VariantKind::Empty;
  }
}

// Reads element row of a column-wise buffer; memcpy avoids depending on the buffer's alignment for
// T.
template <typename T>
T Cell(const std::vector<unsigned char>& buffer, size_t row) {
  T value;
  std::memcpy(&value, buffer.data() + row * sizeof(T), sizeof(T));
  return value;
}

}  // namespace

// Text and Decimal get the fast reader only when fetched as SQL_C_CHAR; wide text needs UTF-16
// conversion, which BoundValue does. The Integer reader reads the 64-bit slot, as BoundValue does
// for Int32.
OdbcCursor::CellReader OdbcCursor::ReaderOf(const OdbcColumnType& type) {
  if (type.textForm != OdbcTextForm::Plain) return CellReader::Other;
  switch (type.kind) {
    case OdbcValueKind::Int64: return CellReader::Int64;
    case OdbcValueKind::Int32: return CellReader::Integer;
    case OdbcValueKind::Float: return CellReader::Float;
    case OdbcValueKind::Double: return CellReader::Double;
    case OdbcValueKind::Text:
    case OdbcValueKind::Decimal: return type.cType == SQL_C_CHAR ? CellReader::Utf8Text : CellReader::Other;
    default: return CellReader::Other;
  }
}

// Describe must run before Bind, which sizes each buffer from the column types it fills in.
OdbcCursor::OdbcCursor(std::unique_ptr<OdbcStatement> statement)
    : m_statement(std::move(statement)), m_stmt(m_statement->Handle()), m_wide(m_statement->Connection().IsWide()) {
  Describe();
  Bind();
}

void OdbcCursor::SkipRemainingResults() {
  // The rows of this result are read or dropped; SQLMoreResults moves on to
  // the next statement's result. A bound count of steps guards against a
  // driver that never says "no more".
  for (int result = 0; result < 100000; ++result) {
    SQLRETURN rc;
    {
      // The guard is scoped to the driver call alone, as in FetchNextRowset.
      OdbcStatement::BusyGuard busy(*m_statement);
      rc = SQLMoreResults(m_stmt);
    }
    // SQL_NO_DATA is the normal end; any other code goes through Check, so the first failing later
    // statement ends the loop with its error.
    if (rc == SQL_NO_DATA) return;
    Check(rc, "SQLMoreResults");
  }
}

// m_done is set before throwing so a later FetchRows returns no rows instead of fetching again.
void OdbcCursor::ThrowDiagnostics(SQLRETURN rc, const char* what) {
  m_done = true;
  throw Error(OdbcDiagnostics::Describe(rc, SQL_HANDLE_STMT, m_stmt, what, m_wide));
}

SQLRETURN OdbcCursor::Check(SQLRETURN rc, const char* what) {
  return OdbcDiagnostics::Check(rc, SQL_HANDLE_STMT, m_stmt, what, m_wide);
}

void OdbcCursor::Describe() {
  SQLSMALLINT count = 0;
  Check(SQLNumResultCols(m_stmt, &count), "SQLNumResultCols");
  m_fields.resize(static_cast<size_t>(count));
  m_columns.resize(static_cast<size_t>(count));
  // Starting room for names: 256 units in wide mode, 1024 bytes in narrow mode.
  std::vector<SQLWCHAR> name(256);
  std::vector<SQLCHAR> narrowName(1024);
  const OdbcDriverFamily family = m_statement->Connection().Family();
  for (SQLUSMALLINT number = 1; number <= static_cast<SQLUSMALLINT>(count); ++number) {
    SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
    SQLULEN size = 0;
    // A lambda so the retry after growing the buffers repeats the call with the same arguments.
    auto describe = [&] {
      if (!m_wide) {
        return SQLDescribeCol(m_stmt, number, narrowName.data(), static_cast<SQLSMALLINT>(narrowName.size()),
                              &nameLength, &sqlType, &size, &digits, &nullable);
      }
      return SQLDescribeColW(m_stmt, number, name.data(), static_cast<SQLSMALLINT>(name.size()), &nameLength,
                             &sqlType, &size, &digits, &nullable);
    };
    Check(describe(), "SQLDescribeCol");
    const size_t room = m_wide ? name.size() : narrowName.size();
    // nameLength is the full length; reaching the room, which counts the terminator, means the
    // name was cut. A 300-character wide name grows the buffers to 301 and describes the column
    // again.
    if (nameLength >= static_cast<SQLSMALLINT>(room)) {
      name.resize(static_cast<size_t>(nameLength) + 1);
      narrowName.resize(static_cast<size_t>(nameLength) + 1);
      Check(describe(), "SQLDescribeCol");
    }
    FieldInfo& info = m_fields[number - 1];
    Column& column = m_columns[number - 1];
    // If the driver cannot tell, the column counts as signed.
    SQLLEN isUnsigned = SQL_FALSE;
    if (!OdbcDiagnostics::Succeeded(
            SQLColAttributeW(m_stmt, number, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned))) {
      isUnsigned = SQL_FALSE;
    }
    // The database's own type name is asked for only for known driver families; Other passes an
    // empty name.
    column.type = OdbcTypeMap::ForResultColumn(family, sqlType, size, isUnsigned == SQL_TRUE,
                                               family == OdbcDriverFamily::Other ? std::string() : TypeName(number));
    // A negative length counts as zero, and the count never exceeds the buffer less its
    // terminator.
    const size_t nameUnits = std::min<size_t>(std::max<SQLSMALLINT>(nameLength, 0), (m_wide ? name.size() : narrowName.size()) - 1);
    info.name = m_wide ? Utf16Codec::ToUtf8(name.data(), nameUnits)
                       : Utf16Codec::Sanitize(std::string_view(reinterpret_cast<const char*>(narrowName.data()), nameUnits));
    info.type = column.type.adoType;
    info.definedSize = column.type.definedSize;
    // SQL_NULLABLE_UNKNOWN also counts as may-be-null.
    if (nullable != SQL_NO_NULLS) info.attributes |= adFldMayBeNull;
    if (column.type.isLongType) info.attributes |= adFldLong;
    // If the attribute cannot be read, isAutoIncrement keeps its default.
    SQLLEN autoUnique = 0;
    if (OdbcDiagnostics::Succeeded(
            SQLColAttributeW(m_stmt, number, SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0, nullptr, &autoUnique))) {
      info.isAutoIncrement = autoUnique == SQL_TRUE;
    }
  }
}

std::string OdbcCursor::TypeName(SQLUSMALLINT number) {
  if (!m_wide) {
    SQLCHAR narrow[256] = {};
    SQLSMALLINT bytes = 0;
    // The name length comes back in bytes; it is clamped to the array less one byte for the
    // terminator. Any failure gives an empty name.
    if (!OdbcDiagnostics::Succeeded(SQLColAttribute(m_stmt, number, SQL_DESC_TYPE_NAME, narrow, sizeof narrow, &bytes, nullptr))) {
      return {};
    }
    const size_t length = std::min<size_t>(static_cast<size_t>(std::max<SQLSMALLINT>(bytes, 0)), sizeof narrow - 1);
    return Utf16Codec::Sanitize(std::string_view(reinterpret_cast<const char*>(narrow), length));
  }
  SQLWCHAR wide[256] = {};
  SQLSMALLINT bytes = 0;
  if (!OdbcDiagnostics::Succeeded(SQLColAttributeW(m_stmt, number, SQL_DESC_TYPE_NAME, wide, sizeof wide, &bytes, nullptr))) {
    return {};
  }
  // The wide byte count is divided into SQLWCHAR units and clamped to the array less one unit.
  const size_t units = std::min<size_t>(static_cast<size_t>(std::max<SQLSMALLINT>(bytes, 0)) / sizeof(SQLWCHAR), std::size(wide) - 1);
  return Utf16Codec::ToUtf8(wide, units);
}

void OdbcCursor::Bind() {
  bool anyUnbound = false;
  bool anyVariable = false;
  size_t rowBytes = 0;
  for (const Column& column : m_columns) {
    // elementBytes of 0 marks a column with no bound size, which forces the one-row mode.
    if (column.type.elementBytes == 0) anyUnbound = true;
    if (!column.type.fixedSize) anyVariable = true;
    // Each row costs its cells plus one SQLLEN indicator per column.
    rowBytes += column.type.elementBytes + sizeof(SQLLEN);
  }
  // A long column needs SQLGetData, which works reliably only on a one-row
  // rowset with nothing bound. Bounded text can still come back longer than
  // described (SQLite does not enforce sizes); the block mode then re-reads the
  // cell, which needs SQLGetData on rows of a block.
  if (m_columns.empty() || anyUnbound || (anyVariable && !m_statement->Connection().CanGetDataInBlocks())) {
    m_bound = false;
    m_arraySize = 1;
    return;
  }
  // For example columns of 8, 8 and 256 bytes with 8-byte indicators take 296 bytes a row; 4194304
  // / 296 = 14169, clamped to 500. A 20000-byte row gives 209 rows.
  size_t rows = std::clamp<size_t>(kRowsetBudget / std::max<size_t>(rowBytes, 1), 1, kMaxRowsPerFetch);
  // The row count travels as the pointer value itself, as ODBC expects for integer attributes.
  SQLRETURN rc = SQLSetStmtAttrW(m_stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rows), 0);
  if (!OdbcDiagnostics::Succeeded(rc)) {
    rows = 1;  // no block cursor: bound single rows still save the SQLGetData calls
  } else if (rc == SQL_SUCCESS_WITH_INFO) {
    SQLULEN granted = 1;
    SQLGetStmtAttrW(m_stmt, SQL_ATTR_ROW_ARRAY_SIZE, &granted, 0, nullptr);
    rows = std::max<SQLULEN>(granted, 1);
  }
  m_arraySize = rows;
  // Rows the driver leaves unwritten stay SQL_ROW_NOROW and are skipped by FetchRows.
  m_rowStatus.assign(rows, SQL_ROW_NOROW);
  // Column-wise binding lays out each column's rows contiguously in elementBytes cells, which Cell
  // and the row * capacity offsets rely on.
  Check(SQLSetStmtAttrW(m_stmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0), "SQLSetStmtAttr(SQL_ATTR_ROW_BIND_TYPE)");
  // The driver writes through these addresses on every SQLFetch, so m_rowsFetched, m_rowStatus and
  // the column buffers must stay in place while bound.
  Check(SQLSetStmtAttrW(m_stmt, SQL_ATTR_ROWS_FETCHED_PTR, &m_rowsFetched, 0), "SQLSetStmtAttr(SQL_ATTR_ROWS_FETCHED_PTR)");
  Check(SQLSetStmtAttrW(m_stmt, SQL_ATTR_ROW_STATUS_PTR, m_rowStatus.data(), 0), "SQLSetStmtAttr(SQL_ATTR_ROW_STATUS_PTR)");
  for (size_t i = 0; i < m_columns.size(); ++i) {
    Column& column = m_columns[i];
    column.reader = ReaderOf(column.type);
    column.textKind = InPlaceTextKind(column.type);
    column.buffer.assign(column.type.elementBytes * rows, 0);
    column.indicators.assign(rows, 0);
    Check(SQLBindCol(m_stmt, static_cast<SQLUSMALLINT>(i + 1), column.type.cType, column.buffer.data(),
                                      static_cast<SQLLEN>(column.type.elementBytes), column.indicators.data()), "SQLBindCol");
  }
  m_bound = true;
}

bool OdbcCursor::FetchNextRowset() {
  SQLRETURN rc;
  {
    OdbcStatement::BusyGuard busy(*m_statement);
    rc = SQLFetch(m_stmt);
  }
  // m_done is set first, so if SkipRemainingResults throws a later statement's error the cursor is
  // still finished.
  if (rc == SQL_NO_DATA) {
    m_done = true;
    // Bound buffers belong to this result only.
    if (m_bound) SQLFreeStmt(m_stmt, SQL_UNBIND);
    SkipRemainingResults();
    return false;
  }
  if (!OdbcDiagnostics::Succeeded(rc)) ThrowDiagnostics(rc, "SQLFetch");
  // One-row mode sets no rows-fetched pointer, so a successful fetch counts as one row.
  if (!m_bound) m_rowsFetched = 1;
  m_nextRow = 0;
  return true;
}

size_t OdbcCursor::FetchBlock(std::vector<Variant>& out, size_t maxRows) {
  // FetchBlock appends after what out already holds; RefillBlock starts at 0 and overwrites.
  return FetchRows(out, out.size(), maxRows);
}

size_t OdbcCursor::RefillBlock(std::vector<Variant>& block, size_t maxRows) { return FetchRows(block, 0, maxRows); }

size_t OdbcCursor::FetchRows(std::vector<Variant>& out, size_t first, size_t maxRows) {
  m_stmt = m_statement->Handle();  // throws when the session was closed meanwhile
  size_t produced = 0;
  const size_t columnCount = m_columns.size();
  size_t next = first;
  while (produced < maxRows && !m_done) {
    // The cancel check sits between rowsets, so a cancel takes effect before the next SQLFetch,
    // not inside a rowset already fetched.
    if (m_nextRow >= m_rowsFetched) {
      if (m_statement->CancelRequested()) {
        m_done = true;
        throw Error("[HY008] 操作は取り消されました。");
      }
      if (!FetchNextRowset()) break;
      // Loops back so the fresh rowset, with m_nextRow reset to 0, is read by the same checks.
      continue;
    }
    const size_t row = m_nextRow++;
    if (m_bound) {
      const SQLUSMALLINT status = m_rowStatus[row];
      // Rows without a status are skipped and not counted in produced.
      if (status == SQL_ROW_NOROW) continue;
      if (status == SQL_ROW_ERROR) ThrowDiagnostics(SQL_ERROR, "SQLFetch");
    }
    // The row's values re-use those out already has at its place.
    if (out.size() < next + columnCount) out.resize(next + columnCount);
    // The pointer is taken after the resize, which may move the values.
    Variant* cells = out.data() + next;
    next += columnCount;
    if (m_bound) {
      for (size_t c = 0; c < columnCount; ++c) {
        const Column& column = m_columns[c];
        Variant& cell = cells[c];
        const SQLLEN indicator = column.indicators[row];
        // NULL is settled before any reader, so readers only see real data.
        if (indicator == SQL_NULL_DATA) {
          cell.SetNull();
          continue;
        }
        switch (column.reader) {
          case CellReader::Int64: cell.SetI8(Cell<SQLBIGINT>(column.buffer, row)); continue;
          case CellReader::Integer: SetInteger(cell, Cell<SQLBIGINT>(column.buffer, row)); continue;
          case CellReader::Float: cell.SetR4(Cell<SQLREAL>(column.buffer, row)); continue;
          case CellReader::Double: cell.SetR8(Cell<SQLDOUBLE>(column.buffer, row)); continue;
          case CellReader::Utf8Text: {
            // Whole in its cell, NUL after it; anything longer is read
            // again the general way.
            const size_t capacity = column.type.elementBytes;
            // An indicator equal to the capacity or more leaves no room for the NUL and means the
            // text was cut; a negative one such as SQL_NO_TOTAL also fails here. With capacity
            // 256, 255 bytes are read here and 256 goes to BoundValue.
            if (indicator >= 0 && static_cast<size_t>(indicator) < capacity) {
              const auto* bytes = reinterpret_cast<const char*>(column.buffer.data() + row * capacity);
              AppendUtf8Text(std::string_view(bytes, static_cast<size_t>(indicator)), cell.ResetText(column.textKind));
              continue;
            }
            break;
          }
          case CellReader::Other: break;
        }
        // Reached by CellReader::Other and by text too long for its bound cell.
        BoundValue(static_cast<SQLUSMALLINT>(c + 1), row, cell);
      }
    } else {
      // Without binding every cell is read with SQLGetData in ascending column order and replaced
      // whole.
      for (size_t c = 0; c < columnCount; ++c) cells[c] = ReadValue(static_cast<SQLUSMALLINT>(c + 1));
    }
    ++produced;
  }
  // Drops values after the last written row: a refill of a 10-row block that gets 4 rows keeps 4 *
  // columnCount values.
  out.resize(next);
  return produced;
}

void OdbcCursor::BoundValue(SQLUSMALLINT number, size_t row, Variant& cell) {
  const Column& column = m_columns[number - 1];
  const SQLLEN indicator = column.indicators[row];
  if (indicator == SQL_NULL_DATA) {
    cell.SetNull();
    return;
  }
  const auto& buffer = column.buffer;
  // Any non-Plain text form is treated as text whatever its kind, so it reaches TextCell.
  switch (column.type.textForm != OdbcTextForm::Plain ? OdbcValueKind::Text : column.type.kind) {
    case OdbcValueKind::Int16: cell.SetI2(Cell<SQLSMALLINT>(buffer, row)); return;
    // Read from a 32-bit slot and kept as I4, which holds every unsigned 16-bit value.
    case OdbcValueKind::UInt16: cell.SetI4(Cell<SQLINTEGER>(buffer, row)); return;
    case OdbcValueKind::Int32: SetInteger(cell, Cell<SQLBIGINT>(buffer, row)); return;
    case OdbcValueKind::UInt32: SetUnsignedInteger(cell, Cell<SQLBIGINT>(buffer, row)); return;
    case OdbcValueKind::Int64: cell.SetI8(Cell<SQLBIGINT>(buffer, row)); return;
    case OdbcValueKind::UInt64: cell.SetUI8(Cell<SQLUBIGINT>(buffer, row)); return;
    case OdbcValueKind::TinyInt: SetTiny(cell, Cell<SQLSMALLINT>(buffer, row)); return;
    case OdbcValueKind::Float: cell.SetR4(Cell<SQLREAL>(buffer, row)); return;
    case OdbcValueKind::Double: cell.SetR8(Cell<SQLDOUBLE>(buffer, row)); return;
    // Any nonzero byte counts as true.
    case OdbcValueKind::Bit: cell.SetBool(Cell<SQLCHAR>(buffer, row) != 0); return;
    case OdbcValueKind::Date: cell = DateValue(Cell<SQL_DATE_STRUCT>(buffer, row)); return;
    case OdbcValueKind::Time: cell = TimeValue(Cell<SQL_TIME_STRUCT>(buffer, row)); return;
    case OdbcValueKind::Timestamp: cell = TimestampValue(Cell<SQL_TIMESTAMP_STRUCT>(buffer, row)); return;
    case OdbcValueKind::Text:
    case OdbcValueKind::Decimal:
    case OdbcValueKind::Guid:
    case OdbcValueKind::Binary: break;
  }
  const size_t capacity = column.type.elementBytes;
  const bool binary = column.type.cType == SQL_C_BINARY;
  const bool wide = column.type.cType == SQL_C_WCHAR;
  // The usable payload excludes the terminator: a narrow cell of 256 bytes holds 255, a wide cell
  // of 512 holds 510, binary uses all of it.
  const size_t room = binary ? capacity : wide ? capacity - sizeof(SQLWCHAR) : capacity - 1;
  if (indicator == SQL_NO_TOTAL || static_cast<size_t>(indicator) > room) {
    // The driver described the column narrower than this value: position on
    // the row and read the whole cell.
    SQLRETURN rc = SQLSetPos(m_stmt, static_cast<SQLSETPOSIROW>(row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE);
    if (!OdbcDiagnostics::Succeeded(rc)) ThrowDiagnostics(rc, "SQLSetPos");
    cell = ReadLong(number, row, column.type);
    return;
  }
  const unsigned char* bytes = buffer.data() + row * capacity;
  const auto length = static_cast<size_t>(indicator);
  if (binary) {
    // Binary bytes are copied into the cell's reused storage.
    cell.ResetText(VariantKind::Binary).assign(reinterpret_cast<const char*>(bytes), length);
    return;
  }
  // Text cells hold whole SQLWCHARs at even offsets of an aligned buffer.
  const auto* units = reinterpret_cast<const SQLWCHAR*>(bytes);
  const std::string_view narrow(reinterpret_cast<const char*>(bytes), length);
  // Plain String and Decimal cells are converted straight into the cell's text; GUIDs and special
  // forms fall through to TextCell.
  if (const VariantKind kind = InPlaceTextKind(column.type); kind != VariantKind::Empty) {
    std::string& text = cell.ResetText(kind);
    if (wide) {
      Utf16Codec::AppendUtf8(units, length / sizeof(SQLWCHAR), text);
    } else {
      AppendUtf8Text(narrow, text);
    }
    return;
  }
  cell = TextCell(number, row, column.type,
                  wide ? Utf16Codec::ToUtf8(units, length / sizeof(SQLWCHAR)) : Utf8Text(narrow));
}

Variant OdbcCursor::TextCell(SQLUSMALLINT number, size_t row, const OdbcColumnType& type, std::string text) {
  // Only ServerDateTime text that is a driver placeholder takes the slow path; everything else is
  // parsed from the text alone.
  if (type.textForm != OdbcTextForm::ServerDateTime || !PostgresTextValue::IsDriverPlaceholder(text)) {
    return TextValue(type, std::move(text));
  }
  // Rare: each read starts again from the row, as the driver reads a column
  // only once per positioning.
  SQLDOUBLE leading = 0;
  SQL_INTERVAL_STRUCT yearMonth{};
  // If the cell cannot be read as a double, the placeholder text is parsed as it is.
  if (!ReadCellAgain(number, row, SQL_C_DOUBLE, &leading, sizeof leading)) return TextValue(type, std::move(text));
  int month = 0;
  // The month part is asked for only for a finite value and stays 0 if the driver cannot give it.
  if (!std::isinf(leading) && ReadCellAgain(number, row, SQL_C_INTERVAL_YEAR_TO_MONTH, &yearMonth, sizeof yearMonth)) {
    month = static_cast<int>(yearMonth.intval.year_month.month);
  }
  return PostgresTextValue::FromPlaceholder(std::move(text), leading, month);
}

bool OdbcCursor::ReadCellAgain(SQLUSMALLINT number, size_t row, SQLSMALLINT cType, void* value, SQLLEN size) {
  if (!OdbcDiagnostics::Succeeded(
          SQLSetPos(m_stmt, static_cast<SQLSETPOSIROW>(row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE))) {
    return false;
  }
  SQLLEN indicator = 0;
  const SQLRETURN rc = SQLGetData(m_stmt, number, cType, value, size, &indicator);
  // A NULL cell counts as a failure, as the callers need a value.
  return OdbcDiagnostics::Succeeded(rc) && indicator != SQL_NULL_DATA;
}

Variant OdbcCursor::ReadValue(SQLUSMALLINT number) {
  const OdbcColumnType& type = m_columns[number - 1].type;
  // Variable-size columns go through ReadLong; row 0 is the only row in this mode.
  if (!type.fixedSize) return ReadLong(number, 0, type);
  // A zeroed union large enough for every fixed C type the column may be fetched as.
  union {
    SQLSMALLINT i16;
    SQLINTEGER i32;
    SQLBIGINT i64;
    SQLUBIGINT u64;
    SQLREAL r4;
    SQLDOUBLE r8;
    SQLCHAR bit;
    SQL_DATE_STRUCT date;
    SQL_TIME_STRUCT time;
    SQL_TIMESTAMP_STRUCT timestamp;
  } value{};
  SQLLEN indicator = 0;
  const SQLRETURN rc = SQLGetData(m_stmt, number, type.cType, &value, sizeof(value), &indicator);
  if (!OdbcDiagnostics::Succeeded(rc)) ThrowDiagnostics(rc, "SQLGetData");
  // NULL is settled before the kind switch.
  if (indicator == SQL_NULL_DATA) return Variant::MakeNull();
  switch (type.kind) {
    case OdbcValueKind::Int16: return Variant::FromI2(value.i16);
    case OdbcValueKind::UInt16: return Variant::FromI4(value.i32);
    case OdbcValueKind::Int32: return IntegerValue(value.i64);
    case OdbcValueKind::UInt32: return UnsignedIntegerValue(value.i64);
    case OdbcValueKind::Int64: return Variant::FromI8(value.i64);
    case OdbcValueKind::UInt64: return Variant::FromUI8(value.u64);
    case OdbcValueKind::TinyInt: return TinyValue(value.i16);
    case OdbcValueKind::Float: return Variant::FromR4(value.r4);
    case OdbcValueKind::Double: return Variant::FromR8(value.r8);
    case OdbcValueKind::Bit: return Variant::FromBool(value.bit != 0);
    case OdbcValueKind::Date: return DateValue(value.date);
    case OdbcValueKind::Time: return TimeValue(value.time);
    case OdbcValueKind::Timestamp: return TimestampValue(value.timestamp);
    // Kinds not listed here yield NULL in this path.
    default: return Variant::MakeNull();
  }
}

Variant OdbcCursor::ReadLong(SQLUSMALLINT number, size_t row, const OdbcColumnType& type) {
  // Bytes come as binary cells or UTF-8 text (SQL_C_CHAR); UTF-16 text is
  // converted once complete so that no surrogate pair is split.
  const bool wide = type.cType == SQL_C_WCHAR;
  // Terminator bytes the driver adds per chunk: none for binary, one SQLWCHAR for wide text, one
  // byte for narrow text.
  const size_t terminator = type.cType == SQL_C_BINARY ? 0 : wide ? sizeof(SQLWCHAR) : 1;
  std::string bytes;
  std::vector<SQLWCHAR> units;
  // A cell of a sized column usually fits its bound size; a first buffer of
  // that size spares drivers that pad the whole buffer (SQLite's) the work.
  size_t chunkUnits = type.elementBytes > 0 ? std::min(type.elementBytes / sizeof(SQLWCHAR) + 1, kFirstChunkUnits)
                                            : kFirstChunkUnits;
  for (int call = 0;; ++call) {
    SQLLEN indicator = 0;
    SQLRETURN rc;
    const size_t capacityBytes = chunkUnits * sizeof(SQLWCHAR);
    if (wide) {
      // The scratch buffers only grow and are kept across calls, so later cells need no new
      // allocation.
      if (m_wideChunk.size() < chunkUnits) m_wideChunk.resize(chunkUnits);
      rc = SQLGetData(m_stmt, number, SQL_C_WCHAR, m_wideChunk.data(), static_cast<SQLLEN>(capacityBytes), &indicator);
    } else {
      if (m_byteChunk.size() < capacityBytes) m_byteChunk.resize(capacityBytes);
      rc = SQLGetData(m_stmt, number, type.cType, m_byteChunk.data(), static_cast<SQLLEN>(capacityBytes), &indicator);
    }
    // No data on the first call means nothing to read and gives NULL; on a later call every part
    // is already read.
    if (rc == SQL_NO_DATA) {
      if (call == 0) return Variant::MakeNull();
      break;
    }
    if (!OdbcDiagnostics::Succeeded(rc)) ThrowDiagnostics(rc, "SQLGetData");
    if (indicator == SQL_NULL_DATA) return Variant::MakeNull();
    const size_t room = capacityBytes - terminator;
    // More is left when the driver reports info and the total is unknown or exceeds the room. A
    // 1000-byte narrow value with a 258-byte chunk gives 257, then 515 from a 516-byte chunk, then
    // the last 228.
    const bool more = rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || static_cast<size_t>(indicator) > room);
    const size_t got = more ? room : std::min(static_cast<size_t>(indicator < 0 ? 0 : indicator), room);
    // A value that fits the first chunk is converted straight from it without gathering.
    if (call == 0 && !more) {
      // The usual short cell: straight from the chunk.
      const char* chunk = reinterpret_cast<const char*>(m_byteChunk.data());
      // Binary and narrow text are read from m_byteChunk; wide text from m_wideChunk.
      if (type.cType == SQL_C_BINARY) return Variant::FromBinary(std::string(chunk, got));
      if (!wide) return TextCell(number, row, type, Utf8Text(std::string_view(chunk, got)));
      return TextCell(number, row, type, Utf16Codec::ToUtf8(m_wideChunk.data(), got / sizeof(SQLWCHAR)));
    }
    if (wide) {
      units.insert(units.end(), m_wideChunk.begin(), m_wideChunk.begin() + static_cast<std::ptrdiff_t>(got / sizeof(SQLWCHAR)));
    } else {
      bytes.append(reinterpret_cast<const char*>(m_byteChunk.data()), got);
    }
    if (!more) break;
    // Big values: fewer calls with a growing buffer.
    chunkUnits = std::min(chunkUnits * 2, kMaxChunkUnits);
  }
  // The gathered pieces are converted once, after the last chunk.
  if (type.cType == SQL_C_BINARY) return Variant::FromBinary(std::move(bytes));
  if (!wide) return TextCell(number, row, type, Utf8Text(bytes));
  return TextCell(number, row, type, Utf16Codec::ToUtf8(units.data(), units.size()));
}

}  // namespace ado::odbc
