#pragma once
// The rows of one SQLite statement, read in blocks with sqlite3_step. Values
// are typed per cell by their storage class; integers take the narrow kind of
// their column's type when they fit. One thread at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/ado/Provider.h"

struct sqlite3_stmt;

namespace ado::provider {

class SqliteDatabase;

class SqliteCursor : public Cursor {
 public:
  // Takes a statement that has been stepped once; firstStep is what that step
  // returned (SQLITE_ROW or SQLITE_DONE).
  SqliteCursor(std::shared_ptr<SqliteDatabase> database, sqlite3_stmt* statement, int firstStep);
  ~SqliteCursor() override;

  const std::vector<FieldInfo>& Fields() const override { return m_fields; }
  // Throws Error with the database's message when a step fails; rows read
  // before the failure are delivered first.
  size_t FetchBlock(std::vector<Variant>& out, size_t maxRows) override;

 private:
  // What an INTEGER cell of a column becomes.
  enum class IntegerKind : std::uint8_t { I2, I4, UI1, Bool, I8 };

  void DescribeColumns();
  Variant ReadCell(int column) const;
  void Finish();

  std::shared_ptr<SqliteDatabase> m_database;
  sqlite3_stmt* m_statement;
  int m_state;  // SQLITE_ROW while a row waits to be read
  std::string m_failure;
  std::vector<FieldInfo> m_fields;
  std::vector<IntegerKind> m_integerKinds;
};

}  // namespace ado::provider
