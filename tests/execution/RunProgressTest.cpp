// The progress and summary texts of a run.

#include <chrono>
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "app/execution/RunProgress.h"

namespace {

// The lowest long long is listed since its magnitude exceeds any positive long long; the sign
// stays before the grouped digits.
TEST(RunProgressTest, CountsAreGroupedByThousands) {
  const struct {
    long long count;
    const char* text;
  } cases[] = {
      {0, "0"},           {999, "999"},         {1000, "1,000"},
      {123456, "123,456"}, {10000000, "10,000,000"}, {-1234, "-1,234"},
      {LLONG_MIN, "-9,223,372,036,854,775,808"},
  };
  for (const auto& c : cases) EXPECT_EQ(GroupedCount(c.count), c.text) << c.count;
}

TEST(RunProgressTest, ProgressAndSummaryGiveRowsAndSeconds) {
  using std::chrono::milliseconds;
  // Progress gives seconds to one decimal, 12345 ms as 12.3; the summary gives three, 1500 ms as
  // 1.500.
  EXPECT_EQ(RunProgressText(1234567, milliseconds(12345)), "1,234,567 行を読み込み中（12.3 秒）");
  EXPECT_EQ(RunSummaryText(2, milliseconds(1500)), "取得行数: 2 行（1.500 秒）");
}

}  // namespace
