#include "db/ado/odbc/PostgresTextValue.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>

namespace ado::odbc {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads exactly count digits at position; false when they are not there.
bool ReadDigits(std::string_view text, size_t& position, size_t count, int& value) {
  if (position + count > text.size()) return false;
  value = 0;
  for (size_t i = 0; i < count; ++i) {
    const char c = text[position + i];
    if (!IsDigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  position += count;
  return true;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[static_cast<size_t>(month - 1)];
}

// "YYYY-MM-DD" with a four-digit year: five-digit years and BC dates have
// no place in the program's date format.
bool ReadDate(std::string_view text, size_t& position, ado::DateTime& value) {
  if (!ReadDigits(text, position, 4, value.year) || position >= text.size() || text[position++] != '-' ||
      !ReadDigits(text, position, 2, value.month) || position >= text.size() || text[position++] != '-' ||
      !ReadDigits(text, position, 2, value.day)) {
    return false;
  }
  return value.year >= 1 && value.month >= 1 && value.month <= 12 && value.day >= 1 &&
         value.day <= DaysInMonth(value.year, value.month);
}

// "HH:MM:SS" with up to nine digits of fraction. 24:00:00 is a valid time of
// the server but not a time of day of the program.
bool ReadTime(std::string_view text, size_t& position, ado::DateTime& value) {
  if (!ReadDigits(text, position, 2, value.hour) || position >= text.size() || text[position++] != ':' ||
      !ReadDigits(text, position, 2, value.minute) || position >= text.size() || text[position++] != ':' ||
      !ReadDigits(text, position, 2, value.second)) {
    return false;
  }
  if (value.hour > 23 || value.minute > 59 || value.second > 59) return false;
  if (position < text.size() && text[position] == '.') {
    ++position;
    int digits = 0;
    int nanoseconds = 0;
    while (position < text.size() && IsDigit(text[position])) {
      if (++digits > 9) return false;
      nanoseconds = nanoseconds * 10 + (text[position++] - '0');
    }
    if (digits == 0) return false;
    for (int i = digits; i < 9; ++i) nanoseconds *= 10;
    value.nanosecond = nanoseconds;
  }
  return true;
}

// "+09", "-03:30", "+05:53:28": the offset of a timestamp with time zone.
bool ReadZoneOffset(std::string_view text, size_t& position) {
  if (position >= text.size() || (text[position] != '+' && text[position] != '-')) return false;
  ++position;
  int part = 0;
  if (!ReadDigits(text, position, 2, part)) return false;
  for (int more = 0; more < 2 && position < text.size() && text[position] == ':'; ++more) {
    ++position;
    if (!ReadDigits(text, position, 2, part)) return false;
  }
  return true;
}

bool ParseDateTime(std::string_view text, ado::DateTime& value) {
  size_t position = 0;
  if (text.size() >= 3 && text[2] == ':') {
    // A time of day alone stays on the zero date, as the driver's time did.
    if (!ReadTime(text, position, value)) return false;
  } else {
    if (!ReadDate(text, position, value)) return false;
    if (position < text.size() && text[position] == ' ') {
      ++position;
      if (!ReadTime(text, position, value)) return false;
      if (position < text.size() && !ReadZoneOffset(text, position)) return false;
    }
  }
  return position == text.size();
}

// Bytes of the characters that separate digit groups or the fraction in
// money texts: . , ' space, no-break space, narrow no-break space, ’.
size_t SeparatorLength(std::string_view text, size_t position) {
  const char c = text[position];
  if (c == '.' || c == ',' || c == '\'' || c == ' ') return 1;
  const std::string_view rest = text.substr(position);
  if (rest.starts_with("\xC2\xA0")) return 2;
  if (rest.starts_with("\xE2\x80\xAF") || rest.starts_with("\xE2\x80\x99")) return 3;
  return 0;
}

bool CanBeDecimalPoint(std::string_view separator) { return separator == "." || separator == ","; }

// Sign of the text outside its digits: one '-', or parentheses around them.
// Everything else there is the currency symbol and spacing.
bool ReadSign(std::string_view prefix, std::string_view suffix, bool& negative) {
  int minus = 0;
  int plus = 0;
  for (std::string_view part : {prefix, suffix}) {
    for (char c : part) {
      if (c == '-') ++minus;
      if (c == '+') ++plus;
    }
  }
  const bool parentheses = prefix.find('(') != std::string_view::npos && suffix.find(')') != std::string_view::npos;
  const bool strayParenthesis = !parentheses && (prefix.find_first_of("()") != std::string_view::npos ||
                                                 suffix.find_first_of("()") != std::string_view::npos);
  if (strayParenthesis || minus + plus + (parentheses ? 1 : 0) > 1) return false;
  negative = minus == 1 || parentheses;
  return true;
}

constexpr std::string_view kInfinityPlaceholder = "9999-12-31 23:59:59";
constexpr std::string_view kMinusInfinityPlaceholder = "9999-01-01 00:00:00 BC";

// "YYYY-00-00" with or without " 00:00:00": the driver's date when its
// pattern did not match the server's text.
bool IsUnreadDate(std::string_view text) {
  return (text.size() == 10 || (text.size() == 19 && text.substr(10) == " 00:00:00")) &&
         text.substr(4, 6) == "-00-00" && text.find_first_not_of("0123456789") == 4;
}

}  // namespace

Variant PostgresTextValue::DateTime(std::string text) {
  ado::DateTime value;
  if (ParseDateTime(text, value)) return Variant::FromDate(value);
  return Variant::FromString(std::move(text));
}

bool PostgresTextValue::IsDriverPlaceholder(std::string_view driverText) {
  return driverText == kInfinityPlaceholder || driverText == kMinusInfinityPlaceholder || IsUnreadDate(driverText);
}

Variant PostgresTextValue::FromPlaceholder(std::string driverText, double leadingNumber, int month) {
  if (std::isinf(leadingNumber)) return Variant::FromString(leadingNumber > 0 ? "infinity" : "-infinity");
  if (IsUnreadDate(driverText) && leadingNumber >= 10000 && leadingNumber < 1e15) {
    char text[64];
    const long long year = static_cast<long long>(leadingNumber);
    if (month >= 1 && month <= 12) {
      std::snprintf(text, sizeof text, "%lld-%02d-??", year, month);
    } else {
      std::snprintf(text, sizeof text, "%lld-?\?-??", year);
    }
    std::string value = text;
    if (driverText.size() > 10) value += " ??:??:??";
    return Variant::FromString(std::move(value));
  }
  return DateTime(std::move(driverText));
}

std::string PostgresTextValue::MoneyDecimal(std::string_view text) {
  const size_t first = text.find_first_of("0123456789");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_of("0123456789");
  bool negative = false;
  if (!ReadSign(text.substr(0, first), text.substr(last + 1), negative)) return {};

  // The digit groups between first and last digit and the separator before each.
  std::array<std::string_view, 64> groups;
  std::array<std::string_view, 64> separators;
  size_t count = 0;
  size_t position = first;
  while (position <= last) {
    if (count == groups.size()) return {};
    const size_t start = position;
    while (position <= last && IsDigit(text[position])) ++position;
    groups[count++] = text.substr(start, position - start);
    if (position > last) break;
    const size_t length = SeparatorLength(text, position);
    if (length == 0) return {};
    separators[count] = text.substr(position, length);
    position += length;
    if (position > last || !IsDigit(text[position])) return {};
  }

  // The decimal point is the last separator when it is a point or a comma
  // that no other separator repeats; a lone separator before exactly three
  // digits may be either, and is not guessed.
  size_t wholeGroups = count;
  if (count > 1) {
    const std::string_view lastSeparator = separators[count - 1];
    bool repeated = false;
    bool mixed = false;
    for (size_t i = 1; i + 1 < count; ++i) {
      if (separators[i] == lastSeparator) repeated = true;
      if (separators[i] != separators[1]) mixed = true;
    }
    if (mixed) return {};
    if (!repeated && CanBeDecimalPoint(lastSeparator)) {
      if (count == 2 && groups[1].size() == 3) return {};
      wholeGroups = count - 1;
    }
  }
  // Grouped digits come in twos or threes (Indian grouping has both).
  for (size_t i = 1; i < wholeGroups; ++i) {
    if (groups[i].size() != 2 && groups[i].size() != 3) return {};
  }
  std::string result = negative ? "-" : "";
  result.reserve(text.size());
  for (size_t i = 0; i < wholeGroups; ++i) result += groups[i];
  if (wholeGroups < count) {
    result += '.';
    result += groups[count - 1];
  }
  return result;
}

Variant PostgresTextValue::Money(std::string text) {
  std::string exact = MoneyDecimal(text);
  if (exact.empty()) return Variant::FromString(std::move(text));
  return Variant::FromDecimal(std::move(exact));
}

}  // namespace ado::odbc
