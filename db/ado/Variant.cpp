#include "db/ado/Variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "db/ado/AsciiCase.h"

namespace ado {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Parses a whole text as a number, independent of the C locale. A leading '+'
// is accepted, as OLE's conversions accept it.
bool ParseDouble(std::string_view text, double& value) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end;
}

bool ParseInt64(std::string_view text, std::int64_t& value) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end;
}

// Rounds to the nearest integer, halves to even (OLE's rule), and clamps to
// the range of int64; NaN gives 0.
std::int64_t RoundToInt64(double v) {
  if (std::isnan(v)) return 0;
  double r = std::nearbyint(v);
  if (r >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

// Digits and layout of printf's %g: "-0.00ddd", "-ddd.ddd" or "-d.dddE+XX",
// with no trailing zeros; digits holds count significant digits (at most
// 17), the first not zero, and the first digit stands for ten to the
// exponent. Written into a buffer and assigned once: this runs per cell.
void LayOutGeneral(bool negative, const char* digits, size_t count, int exponent, int precision, std::string& text) {
  while (count > 1 && digits[count - 1] == '0') --count;
  char buffer[48];
  char* out = buffer;
  if (negative) *out++ = '-';
  const auto copy = [&out](const char* from, size_t length) {
    std::memcpy(out, from, length);
    out += length;
  };
  if (exponent < -4 || exponent >= precision) {
    *out++ = digits[0];
    if (count > 1) {
      *out++ = '.';
      copy(digits + 1, count - 1);
    }
    *out++ = 'E';
    *out++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) *out++ = '0';
    out = std::to_chars(out, buffer + sizeof buffer, magnitude).ptr;
  } else if (exponent < 0) {
    *out++ = '0';
    *out++ = '.';
    for (int i = -1; i > exponent; --i) *out++ = '0';
    copy(digits, count);
  } else {
    const size_t whole = static_cast<size_t>(exponent) + 1;
    if (count <= whole) {
      copy(digits, count);
      for (size_t i = count; i < whole; ++i) *out++ = '0';
    } else {
      copy(digits, whole);
      *out++ = '.';
      copy(digits + whole, count - whole);
    }
  }
  text.assign(buffer, out);
}

// The shortest round-trip digits of a normal double: sign, up to 17 digits
// and the decimal exponent of the first.
struct ShortestDigits {
  bool negative = false;
  char digits[20] = {};
  size_t count = 0;
  int exponent = 0;
};

ShortestDigits Shortest(double v) {
  char scientific[32];
  const std::to_chars_result result =
      std::to_chars(scientific, scientific + sizeof scientific, v, std::chars_format::scientific);
  const std::string_view form(scientific, static_cast<size_t>(result.ptr - scientific));
  // "-d.ddde+XX": sign, digits around the point, exponent.
  ShortestDigits shortest;
  const size_t e = form.find('e');
  shortest.negative = form.front() == '-';
  for (char c : form.substr(shortest.negative ? 1 : 0, e - (shortest.negative ? 1 : 0))) {
    if (c != '.') shortest.digits[shortest.count++] = c;
  }
  std::from_chars(form.data() + e + (form[e + 1] == '+' ? 2 : 1), form.data() + form.size(), shortest.exponent);
  return shortest;
}

// A double's shortest round-trip digits laid out as printf's %.15g lays out
// its own; false when they are more than 15 (the caller then rounds). With
// at most 15 digits they are exactly what %.15g rounds to: a double is
// within 2^-53 of them relatively, far closer than half a step of the
// 15-digit grid, so no other 15-digit number can be nearer. Denormals hold
// fewer bits and take the caller's way.
bool ShortestAsGeneral15(double v, std::string& text) {
  if (!std::isnormal(v)) return false;
  const ShortestDigits shortest = Shortest(v);
  if (shortest.count > 15) return false;
  LayOutGeneral(shortest.negative, shortest.digits, shortest.count, shortest.exponent, 15, text);
  return true;
}

// printf's %.7g of a float, from its value scaled to seven digits before the
// point by one exact power of ten: the product (or quotient) is correctly
// rounded, so it lies on the same side of every double, and of every
// half-integer below 10^7 in particular, as the exact one; only when it is
// such a number itself does fma tell the exact one's side. False for the
// floats below 10^-16 and above 10^28, which take the caller's way.
bool FloatAsGeneral7(float f, std::string& text) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr int kMaxPower = 22;
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  const int biasedExponent = static_cast<int>((bits >> 23) & 0xFF);
  // Zero, denormals (all below 10^-16), infinity and NaN.
  if (biasedExponent == 0 || biasedExponent == 0xFF) return false;
  const double v = std::fabs(static_cast<double>(f));
  // The decimal exponent of the first digit, or one less: floor(log10(2^e))
  // for the float's binary exponent e.
  int exponent = ((biasedExponent - 127) * 78913) >> 18;
  double scaled = 0;
  // The sign of the exact v * 10^(6 - exponent) less scaled.
  const auto residual = [&]() {
    const int power = 6 - exponent;
    const double r = power >= 0 ? std::fma(v, kPowers[power], -scaled) : std::fma(-scaled, kPowers[-power], v);
    return (r > 0) - (r < 0);
  };
  const auto scale = [&]() {
    const int power = 6 - exponent;
    if (power > kMaxPower || power < -kMaxPower) return false;
    scaled = power >= 0 ? v * kPowers[power] : v / kPowers[-power];
    return true;
  };
  if (!scale()) return false;
  if (scaled > 1e7 || (scaled == 1e7 && residual() >= 0)) {
    ++exponent;
    if (!scale()) return false;
  }
  // Below 10^7 and positive: the conversion truncates to the floor.
  auto number = static_cast<std::uint32_t>(scaled);
  const double fraction = scaled - number;
  if (fraction > 0.5) {
    ++number;
  } else if (fraction == 0.5) {
    const int side = residual();
    if (side > 0 || (side == 0 && number % 2 != 0)) ++number;
  }
  if (number == 10000000U) {
    number = 1000000U;
    ++exponent;
  }
  char digits[8];
  std::to_chars(digits, digits + sizeof digits, number);
  LayOutGeneral(f < 0, digits, 7, exponent, 7, text);
  return true;
}

// printf's %g with the given precision, written the way OLE writes floating
// numbers: no trailing zeros, an upper-case exponent only for very large or
// very small magnitudes, and no negative zero.
std::string FormatFloating(double v, int precision) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  if (v == 0) return "0";
  // Most stored values have few digits: their shortest form is found much
  // faster than a rounding to a given precision.
  std::string text;
  if (precision == 15 && ShortestAsGeneral15(v, text)) return text;
  if (precision == 7 && FloatAsGeneral7(static_cast<float>(v), text)) return text;
  // to_chars gives the same digits as printf's %g in the C locale, without
  // the format parsing and locale look-ups that made printf a large share of
  // reading a result with floating columns.
  char buffer[64];
  const std::to_chars_result result =
      std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, precision);
  text.assign(buffer, result.ptr);
  if (size_t e = text.find('e'); e != std::string::npos) text[e] = 'E';
  return text;
}

// std::to_string fills its text with '-' before the digits; this writes them
// once, which counts for a column of millions of numbers.
template <typename Integer>
std::string IntegerText(Integer value) {
  char buffer[24];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::string FormatCurrency(std::int64_t scaled) {
  // Work on the magnitude as unsigned so that the smallest int64 is safe.
  bool negative = scaled < 0;
  std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-(scaled + 1)) + 1 : static_cast<std::uint64_t>(scaled);
  std::uint64_t whole = magnitude / 10000;
  std::uint64_t fraction = magnitude % 10000;
  std::string text = negative ? "-" : "";
  text += std::to_string(whole);
  if (fraction != 0) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04u", static_cast<unsigned>(fraction));
    std::string tail(digits);
    while (!tail.empty() && tail.back() == '0') tail.pop_back();
    text += '.';
    text += tail;
  }
  return text;
}

std::string FormatDate(const DateTime& d) {
  char buffer[64];
  if (d.hour == 0 && d.minute == 0 && d.second == 0) {
    std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d", d.year, d.month, d.day);
  } else {
    std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %d:%02d:%02d", d.year, d.month, d.day, d.hour,
                  d.minute, d.second);
  }
  return buffer;
}

std::string FormatBinary(const std::string& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(2 + bytes.size() * 2);
  text += "0x";
  for (unsigned char c : bytes) {
    text += kHex[c >> 4];
    text += kHex[c & 0x0F];
  }
  return text;
}

}  // namespace

Variant Variant::MakeNull() {
  Variant v;
  v.m_kind = VariantKind::Null;
  return v;
}

Variant Variant::FromI2(std::int16_t value) {
  Variant v;
  v.m_kind = VariantKind::I2;
  v.m_int = value;
  return v;
}

Variant Variant::FromI4(std::int32_t value) {
  Variant v;
  v.m_kind = VariantKind::I4;
  v.m_int = value;
  return v;
}

Variant Variant::FromI8(std::int64_t value) {
  Variant v;
  v.m_kind = VariantKind::I8;
  v.m_int = value;
  return v;
}

Variant Variant::FromUI1(std::uint8_t value) {
  Variant v;
  v.m_kind = VariantKind::UI1;
  v.m_int = value;
  return v;
}

Variant Variant::FromUI4(std::uint32_t value) {
  Variant v;
  v.m_kind = VariantKind::UI4;
  v.m_int = value;
  return v;
}

Variant Variant::FromUI8(std::uint64_t value) {
  Variant v;
  v.m_kind = VariantKind::UI8;
  v.m_unsigned = value;
  return v;
}

Variant Variant::FromR4(float value) {
  Variant v;
  v.m_kind = VariantKind::R4;
  v.m_double = value;
  return v;
}

Variant Variant::FromR8(double value) {
  Variant v;
  v.m_kind = VariantKind::R8;
  v.m_double = value;
  return v;
}

Variant Variant::FromCurrency(std::int64_t scaledBy10000) {
  Variant v;
  v.m_kind = VariantKind::Currency;
  v.m_int = scaledBy10000;
  return v;
}

Variant Variant::FromDate(const DateTime& value) {
  Variant v;
  v.m_kind = VariantKind::Date;
  v.m_date = value;
  return v;
}

Variant Variant::FromBool(bool value) {
  Variant v;
  v.m_kind = VariantKind::Bool;
  v.m_bool = value;
  return v;
}

Variant Variant::FromString(std::string value) {
  Variant v;
  v.m_kind = VariantKind::String;
  v.m_text = std::move(value);
  return v;
}

Variant Variant::FromDecimal(std::string exactText) {
  Variant v;
  v.m_kind = VariantKind::Decimal;
  v.m_text = std::move(exactText);
  return v;
}

Variant Variant::FromBinary(std::string bytes) {
  Variant v;
  v.m_kind = VariantKind::Binary;
  v.m_text = std::move(bytes);
  return v;
}

Variant Variant::FromGuid(std::string text) {
  Variant v;
  v.m_kind = VariantKind::Guid;
  v.m_text = std::move(text);
  return v;
}

std::int64_t Variant::AsInt64() const {
  switch (m_kind) {
    case VariantKind::I2:
    case VariantKind::I4:
    case VariantKind::I8:
    case VariantKind::UI1:
    case VariantKind::UI4:
      return m_int;
    case VariantKind::UI8:
      return m_unsigned > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                 ? std::numeric_limits<std::int64_t>::max()
                 : static_cast<std::int64_t>(m_unsigned);
    case VariantKind::Bool:
      return m_bool ? -1 : 0;
    case VariantKind::Currency: {
      // Halves go to the even neighbour, as OLE rounds currency to integers.
      std::int64_t whole = m_int / 10000;
      std::int64_t rest = m_int % 10000;
      std::int64_t absRest = rest < 0 ? -rest : rest;
      if (absRest > 5000 || (absRest == 5000 && whole % 2 != 0)) whole += rest < 0 ? -1 : 1;
      return whole;
    }
    case VariantKind::R4:
    case VariantKind::R8:
      return RoundToInt64(m_double);
    case VariantKind::Decimal:
    case VariantKind::String: {
      std::int64_t exact = 0;
      if (ParseInt64(m_text, exact)) return exact;
      double value = 0;
      return ParseDouble(m_text, value) ? RoundToInt64(value) : 0;
    }
    default:
      return 0;
  }
}

double Variant::AsDouble() const {
  switch (m_kind) {
    case VariantKind::I2:
    case VariantKind::I4:
    case VariantKind::I8:
    case VariantKind::UI1:
    case VariantKind::UI4:
      return static_cast<double>(m_int);
    case VariantKind::UI8:
      return static_cast<double>(m_unsigned);
    case VariantKind::Bool:
      return m_bool ? -1.0 : 0.0;
    case VariantKind::Currency:
      return static_cast<double>(m_int) / 10000.0;
    case VariantKind::R4:
    case VariantKind::R8:
      return m_double;
    case VariantKind::Decimal:
    case VariantKind::String: {
      double value = 0;
      return ParseDouble(m_text, value) ? value : 0.0;
    }
    default:
      return 0.0;
  }
}

bool Variant::AsBool() const {
  switch (m_kind) {
    case VariantKind::Bool:
      return m_bool;
    case VariantKind::I2:
    case VariantKind::I4:
    case VariantKind::I8:
    case VariantKind::UI1:
    case VariantKind::UI4:
    case VariantKind::Currency:
      return m_int != 0;
    case VariantKind::UI8:
      return m_unsigned != 0;
    case VariantKind::R4:
    case VariantKind::R8:
      return m_double != 0;
    case VariantKind::Decimal:
      return AsDouble() != 0;
    case VariantKind::String: {
      std::string_view text = Trim(m_text);
      if (EqualsIgnoreCase(text, "true")) return true;
      double value = 0;
      return ParseDouble(text, value) && value != 0;
    }
    default:
      return false;
  }
}

std::string Variant::ToString() const {
  switch (m_kind) {
    case VariantKind::Empty:
    case VariantKind::Null:
      return {};
    case VariantKind::I2:
    case VariantKind::I4:
    case VariantKind::I8:
    case VariantKind::UI1:
    case VariantKind::UI4:
      return IntegerText(m_int);
    case VariantKind::UI8:
      return IntegerText(m_unsigned);
    case VariantKind::R4:
      return FormatFloating(static_cast<float>(m_double), 7);
    case VariantKind::R8:
      return FormatFloating(m_double, 15);
    case VariantKind::Currency:
      return FormatCurrency(m_int);
    case VariantKind::Date:
      return FormatDate(m_date);
    case VariantKind::Bool:
      return m_bool ? "True" : "False";
    case VariantKind::String:
    case VariantKind::Decimal:
    case VariantKind::Guid:
      return m_text;
    case VariantKind::Binary:
      return FormatBinary(m_text);
  }
  return {};
}

bool Variant::operator==(const Variant& other) const {
  if (m_kind != other.m_kind) return false;
  switch (m_kind) {
    case VariantKind::Empty:
    case VariantKind::Null:
      return true;
    case VariantKind::I2:
    case VariantKind::I4:
    case VariantKind::I8:
    case VariantKind::UI1:
    case VariantKind::UI4:
    case VariantKind::Currency:
      return m_int == other.m_int;
    case VariantKind::UI8:
      return m_unsigned == other.m_unsigned;
    case VariantKind::R4:
    case VariantKind::R8:
      return m_double == other.m_double;
    case VariantKind::Bool:
      return m_bool == other.m_bool;
    case VariantKind::Date:
      return m_date.year == other.m_date.year && m_date.month == other.m_date.month &&
             m_date.day == other.m_date.day && m_date.hour == other.m_date.hour &&
             m_date.minute == other.m_date.minute && m_date.second == other.m_date.second &&
             m_date.nanosecond == other.m_date.nanosecond;
    case VariantKind::String:
    case VariantKind::Decimal:
    case VariantKind::Binary:
    case VariantKind::Guid:
      return m_text == other.m_text;
  }
  return false;
}

}  // namespace ado
