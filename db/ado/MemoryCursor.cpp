/*
 * Serves a fully read result from one row-major vector: ReadWhole drains another cursor into it,
 * and FetchBlock then hands out whole rows from the front, moving each value out once.
 */
#include "db/ado/MemoryCursor.h"

#include <algorithm>
#include <iterator>

namespace ado::provider {

MemoryCursor::MemoryCursor(std::vector<FieldInfo> fields, std::vector<Variant> rowMajorValues)
    : m_fields(std::move(fields)), m_values(std::move(rowMajorValues)) {}

std::unique_ptr<MemoryCursor> MemoryCursor::ReadWhole(Cursor& cursor) {
  std::vector<Variant> values;
  while (cursor.FetchBlock(values, 1024) > 0) {
  }
  return std::make_unique<MemoryCursor>(cursor.Fields(), std::move(values));
}

size_t MemoryCursor::FetchBlock(std::vector<Variant>& out, size_t maxRows) {
  const size_t width = m_fields.size();
  if (width == 0) return 0;
  // Only whole rows go out: with 3 fields, 10 values left and maxRows 5, rows is min(5, 10 / 3) =
  // 3.
  const size_t rows = std::min(maxRows, (m_values.size() - m_next) / width);
  const auto first = m_values.begin() + static_cast<std::ptrdiff_t>(m_next);
  const auto last = first + static_cast<std::ptrdiff_t>(rows * width);
  out.insert(out.end(), std::make_move_iterator(first), std::make_move_iterator(last));
  m_next += rows * width;
  return rows;
}

}  // namespace ado::provider
