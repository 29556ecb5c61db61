#include "db/ado/odbc/SqliteTextValue.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

namespace ado::odbc {

namespace {

template <typename T>
bool Fits(std::int64_t value) {
  return value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max();
}

// SQLite writes an integer in plain decimal: no '+', no leading zeros, no "-0".
bool ReadInteger(std::string_view text, std::int64_t& value) {
  if (text.empty() || text.size() > 20) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  char canonical[24];
  const auto written = std::to_chars(canonical, canonical + sizeof canonical, value);
  return std::string_view(canonical, static_cast<size_t>(written.ptr - canonical)) == text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether text is written the way SQLite writes a real ("%!.15g": printf's
// %g that always shows a point, newer versions up to 17 digits where 15 do
// not give the value back): "2.0", "-0.25", "1.0e+300", "1.5e-07", "Inf".
// Checked by its shape, as formatting every cell again would be slow.
bool IsSqliteRealText(std::string_view text) {
  if (text == "Inf" || text == "-Inf") return true;
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  const size_t wholeStart = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  const std::string_view whole = text.substr(wholeStart, i - wholeStart);
  if (whole.empty() || (whole.size() > 1 && whole[0] == '0') || i >= text.size() || text[i] != '.') return false;
  const size_t fractionStart = ++i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  const std::string_view fraction = text.substr(fractionStart, i - fractionStart);
  if (fraction.empty() || (fraction.size() > 1 && fraction.back() == '0')) return false;
  const bool zero = whole == "0" && fraction == "0";
  if (zero) return !negative && i == text.size();
  if (i < text.size()) {
    // d.ddde+XX: one leading digit, an exponent of two or more digits that
    // %g would not have written in fixed form.
    if (text[i] != 'e' || whole.size() != 1 || whole[0] == '0' || i + 3 >= text.size() ||
        (text[i + 1] != '+' && text[i + 1] != '-')) {
      return false;
    }
    const std::string_view digits = text.substr(i + 2);
    if (digits.size() < 2 || digits.size() > 3 || (digits.size() == 3 && digits[0] == '0')) return false;
    int exponent = 0;
    for (char c : digits) {
      if (!IsDigit(c)) return false;
      exponent = exponent * 10 + (c - '0');
    }
    if (text[i + 1] == '-') exponent = -exponent;
    const size_t significant = 1 + (fraction == "0" ? 0 : fraction.size());
    return (exponent < -4 || exponent >= 15) && significant <= 17;
  }
  // Fixed form: at most three zeros after the point before the first digit
  // of a number below one, at most 17 significant digits.
  size_t significant = 0;
  if (whole == "0") {
    const size_t zeros = fraction.find_first_not_of('0');
    if (zeros > 3) return false;
    significant = fraction.size() - zeros;
  } else {
    significant = whole.size() + (fraction == "0" ? 0 : fraction.size());
  }
  return significant <= 17 && whole.size() <= 17;
}

bool ReadReal(std::string_view text, double& value) {
  if (!IsSqliteRealText(text)) return false;
  if (text == "Inf" || text == "-Inf") {
    value = text[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The driver's text of a blob: X'00FF', upper-case hex digits in pairs.
bool ReadBlob(std::string_view text, std::string& bytes) {
  if (text.size() < 3 || text[0] != 'X' || text[1] != '\'' || text.back() != '\'' || text.size() % 2 == 0) return false;
  const std::string_view hex = text.substr(2, text.size() - 3);
  bytes.clear();
  bytes.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]);
    const int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes += static_cast<char>(high * 16 + low);
  }
  return true;
}

Variant IntegerValue(std::int64_t number, OdbcValueKind columnKind) {
  switch (columnKind) {
    case OdbcValueKind::Int16:
      if (Fits<std::int16_t>(number)) return Variant::FromI2(static_cast<std::int16_t>(number));
      if (Fits<std::int32_t>(number)) return Variant::FromI4(static_cast<std::int32_t>(number));
      break;
    case OdbcValueKind::Int32:
      if (Fits<std::int32_t>(number)) return Variant::FromI4(static_cast<std::int32_t>(number));
      break;
    case OdbcValueKind::TinyInt:
      if (Fits<std::uint8_t>(number)) return Variant::FromUI1(static_cast<std::uint8_t>(number));
      if (Fits<std::int32_t>(number)) return Variant::FromI4(static_cast<std::int32_t>(number));
      break;
    case OdbcValueKind::Bit:
      return Variant::FromBool(number != 0);
    default:
      break;
  }
  return Variant::FromI8(number);
}

}  // namespace

Variant SqliteTextValue::FromText(std::string text, OdbcValueKind columnKind) {
  std::int64_t integer = 0;
  if (ReadInteger(text, integer)) return IntegerValue(integer, columnKind);
  double real = 0;
  if (ReadReal(text, real)) return Variant::FromR8(real);
  std::string bytes;
  if (ReadBlob(text, bytes)) return Variant::FromBinary(std::move(bytes));
  return Variant::FromString(std::move(text));
}

Variant SqliteTextValue::FromCharacterText(std::string text) {
  std::string bytes;
  if (ReadBlob(text, bytes)) return Variant::FromBinary(std::move(bytes));
  return Variant::FromString(std::move(text));
}

}  // namespace ado::odbc
