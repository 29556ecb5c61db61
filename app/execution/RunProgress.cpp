/*
 * Builds the status-bar progress text and the post-run log line from a row count and an elapsed
 * time, both through GroupedCount and one seconds formatter that differ only in decimals.
 */
#include "app/execution/RunProgress.h"

#include <cstdio>

namespace {

std::string Seconds(std::chrono::steady_clock::duration elapsed, int decimals) {
  char text[64];
  // The precision comes from decimals, so 12.34 s gives "12.3" in progress and "12.340" in the
  // summary.
  std::snprintf(text, sizeof text, "%.*f", decimals, std::chrono::duration<double>(elapsed).count());
  return text;
}

}  // namespace

std::string GroupedCount(long long count) {
  const bool negative = count < 0;
  // Unsigned, so that the smallest value has a magnitude too.
  unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(count) : count;
  std::string digits = std::to_string(magnitude);
  // Inserting from the right keeps earlier positions valid: "1234567" gets a comma at 4, then at
  // 1, giving "1,234,567".
  for (auto at = static_cast<long long>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), 1, ',');
  return negative ? "-" + digits : digits;
}

std::string RunProgressText(long long rows, std::chrono::steady_clock::duration elapsed) {
  return GroupedCount(rows) + " 行を読み込み中（" + Seconds(elapsed, 1) + " 秒）";
}

std::string RunSummaryText(long long rows, std::chrono::steady_clock::duration elapsed) {
  return "取得行数: " + GroupedCount(rows) + " 行（" + Seconds(elapsed, 3) + " 秒）";
}
