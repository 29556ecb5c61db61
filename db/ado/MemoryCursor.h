#pragma once
// A provider cursor over rows already read into memory: what a text of
// several statements answers with when statements after its first result
// had to run before the caller reads that result. One thread at a time.

#include <memory>
#include <vector>

#include "db/ado/Provider.h"

namespace ado::provider {

class MemoryCursor : public Cursor {
 public:
  MemoryCursor(std::vector<FieldInfo> fields, std::vector<Variant> rowMajorValues);
  // Reads every row of cursor. Throws Error when a fetch fails.
  static std::unique_ptr<MemoryCursor> ReadWhole(Cursor& cursor);

  const std::vector<FieldInfo>& Fields() const override { return m_fields; }
  size_t FetchBlock(std::vector<Variant>& out, size_t maxRows) override;

 private:
  std::vector<FieldInfo> m_fields;
  std::vector<Variant> m_values;
  size_t m_next = 0;  // index of the next value to hand out
};

}  // namespace ado::provider
