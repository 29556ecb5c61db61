#include "app/execution/ValueText.h"

#include <cstdio>
#include <string_view>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An exact decimal the way the variant conversion writes it: no '+', no
// leading zeros, no trailing zeros after the point (and no bare point), "0"
// for any zero. Text that is not a plain decimal number ("-Infinity", "NaN",
// an exponent) is left as it is, sign and all.
std::string DecimalText(std::string_view text) {
  const std::string_view original = text;
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() && fraction.empty()) return std::string(original);
  for (char c : whole) {
    if (!IsDigit(c)) return std::string(original);
  }
  for (char c : fraction) {
    if (!IsDigit(c)) return std::string(original);
  }
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  std::string result;
  result += whole.empty() ? std::string_view("0") : whole;
  if (!fraction.empty()) {
    result += '.';
    result += fraction;
  }
  if (negative && result != "0") result.insert(result.begin(), '-');
  return result;
}

}  // namespace

CValueText CValueText::FromVariant(const ado::Variant& value) {
  switch (value.Kind()) {
    case ado::VariantKind::Null:
      return {"(NULL)", 1};
    case ado::VariantKind::Bool: {
      // Formatted with the boolean's integer value: -1 for true, 0 for false.
      const std::string number = std::to_string(value.AsInt64());
      return {(value.AsBool() ? "TRUE(" : "FALSE(") + number + ")", 0};
    }
    case ado::VariantKind::Decimal:
      return {DecimalText(value.Text()), 0};
    case ado::VariantKind::Date: {
      // A value on day zero (1899/12/30) is a time of day alone: the
      // conversion writes only its time, midnight included.
      const ado::DateTime& date = value.Date();
      if (date.year == 1899 && date.month == 12 && date.day == 30) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%d:%02d:%02d", date.hour, date.minute, date.second);
        return {buffer, 0};
      }
      return {value.ToString(), 0};
    }
    default:
      // Strings unchanged; numbers, currency, other dates, GUID text, binary
      // and Empty ("") as the data access layer writes them.
      return {value.ToString(), 0};
  }
}
