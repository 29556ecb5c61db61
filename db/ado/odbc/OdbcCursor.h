#pragma once
// The rows of one executed ODBC statement. Fixed-size and bounded columns are
// bound to arrays and fetched a few hundred rows at a time; a result with a
// long or unsized column is fetched one row per call with SQLGetData.
// One thread at a time; the session's Cancel may interrupt it from another.

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/ado/Provider.h"
#include "db/ado/odbc/OdbcStatement.h"
#include "db/ado/odbc/OdbcTypeMap.h"

namespace ado::odbc {

class OdbcCursor : public provider::Cursor {
 public:
  // Takes a statement that has a result set (SQLNumResultCols > 0) and
  // describes its columns. Throws ado::Error.
  explicit OdbcCursor(std::unique_ptr<OdbcStatement> statement);

  const std::vector<FieldInfo>& Fields() const override { return m_fields; }
  // Throws ado::Error on a driver failure, a lost link or a cancel. After the
  // last row it steps over the results of later statements of the text, so
  // that each of them runs; the first failure among them is thrown. A cursor
  // released before its last row (a stopped run) leaves them: the driver
  // drops what is left with the statement.
  size_t FetchBlock(std::vector<Variant>& out, size_t maxRows) override;
  // Text cells are written into the text of the values already in block.
  size_t RefillBlock(std::vector<Variant>& block, size_t maxRows) override;

  // Rows fetched per SQLFetch call (1 in the SQLGetData mode).
  size_t RowsPerFetch() const { return m_arraySize; }

 private:
  // How FetchRows sets a bound cell itself; Other leaves it to BoundValue.
  enum class CellReader : std::uint8_t { Other, Int64, Integer, Float, Double, Utf8Text };

  struct Column {
    OdbcColumnType type;
    std::vector<unsigned char> buffer;  // m_arraySize cells when bound
    std::vector<SQLLEN> indicators;
    CellReader reader = CellReader::Other;
    VariantKind textKind = VariantKind::Empty;  // of a Utf8Text cell
  };

  void Describe();
  // The database's own name of the column's type; empty when the driver does not say.
  std::string TypeName(SQLUSMALLINT number);
  void Bind();
  // The common kinds FetchRows sets itself: numbers, and text that is the
  // driver's UTF-8 as it is.
  static CellReader ReaderOf(const OdbcColumnType& type);
  bool FetchNextRowset();
  // SQLMoreResults until no result is left; throws the first failure.
  void SkipRemainingResults();
  // Writes up to maxRows rows into out from position first on, re-using the
  // values there, and drops what is left after them; returns the row count.
  size_t FetchRows(std::vector<Variant>& out, size_t first, size_t maxRows);
  // Sets cell to the bound cell's value; a text keeps cell's storage.
  void BoundValue(SQLUSMALLINT number, size_t row, Variant& cell);
  Variant ReadValue(SQLUSMALLINT number);
  // row: the cell's row in the current rowset (0 when fetching one by one).
  Variant ReadLong(SQLUSMALLINT number, size_t row, const OdbcColumnType& type);
  Variant TextCell(SQLUSMALLINT number, size_t row, const OdbcColumnType& type, std::string text);
  // Positions on row again and reads the cell as cType; false when the
  // driver cannot or the cell is NULL.
  bool ReadCellAgain(SQLUSMALLINT number, size_t row, SQLSMALLINT cType, void* value, SQLLEN size);
  [[noreturn]] void ThrowDiagnostics(SQLRETURN rc, const char* what);
  SQLRETURN Check(SQLRETURN rc, const char* what);

  std::unique_ptr<OdbcStatement> m_statement;
  SQLHSTMT m_stmt = SQL_NULL_HSTMT;
  bool m_wide = true;
  std::vector<FieldInfo> m_fields;
  std::vector<Column> m_columns;
  bool m_bound = false;
  size_t m_arraySize = 1;
  SQLULEN m_rowsFetched = 0;
  std::vector<SQLUSMALLINT> m_rowStatus;
  size_t m_nextRow = 0;  // next row of the current rowset to hand out
  bool m_done = false;
  std::vector<SQLWCHAR> m_wideChunk;  // scratch for SQLGetData
  std::vector<unsigned char> m_byteChunk;
};

}  // namespace ado::odbc
