/*
 * Turns ADO values into the literal texts of INSERT lines. InsertValueText chooses by variant
 * kind: integers and decimals as their own text, floating values through FloatTextOf, currency
 * padded to six decimals, strings and GUIDs as quoted literals, binary as 0x hex, dates in ISO
 * form, and NULL for anything else. Every function works only on its arguments.
 */
#include "app/admin/ScriptValues.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "app/workspace/SqlTypeName.h"
#include "db/SqlNames.h"
#include "db/ado/DataTypes.h"

namespace admin {

namespace {

// "%f" texts longer than this (huge magnitudes) give way to the shortest form.
constexpr std::size_t kLongestFixedText = 24;

// Keeps "%f" only when from_chars reads it all back as the same T; 0.5 gives "0.500000", which
// reads back as 0.5 and is kept, while 1e-9 gives "0.000000", which reads back as 0, so to_chars
// gives the shortest "1e-09".
template <typename T>
std::string FloatTextOf(T value) {
  if (std::isnan(value)) return "'NaN'";
  if (std::isinf(value)) return value > 0 ? "'Infinity'" : "'-Infinity'";
  // 400 bytes hold "%f" of the largest double, about 316 characters with the six decimals.
  char text[400];
  const int length = std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  // A text over 24 characters skips the read-back and goes straight to the shortest form.
  if (length > 0 && static_cast<std::size_t>(length) <= kLongestFixedText) {
    T back{};
    const auto [end, error] = std::from_chars(text, text + length, back);
    if (error == std::errc() && end == text + length && back == value) return std::string(text, length);
  }
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc() ? std::string(text, end) : std::string("0");
}

// High nibble then low nibble, upper case: byte 0xAB gives "AB"; no bytes give just "0x".
std::string HexText(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x";
  text.reserve(2 + bytes.size() * 2);
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    text += kDigits[b >> 4];
    text += kDigits[b & 0xF];
  }
  return text;
}

std::string GuidText(std::string text) {
  // One pair of braces is stripped only when both ends carry one.
  if (text.size() >= 2 && text.front() == '{' && text.back() == '}') text = text.substr(1, text.size() - 2);
  return sqlnames::QuoteLiteral(text);
}

}  // namespace

std::string GeneratorTypeName(int type, const std::string& length) {
  std::string name;
  // GetSqlTypeName fills name through its first argument.
  GetSqlTypeName(name, type, length.c_str());
  return name;
}

std::string FloatText(double value) { return FloatTextOf(value); }
std::string FloatText(float value) { return FloatTextOf(value); }

std::string CurrencyText(const std::string& amount) {
  std::string text = amount;
  std::size_t dot = text.find('.');
  if (dot == std::string::npos) {
    dot = text.size();
    text += '.';
  }
  // Six or more decimals are left as they are; "12" becomes "12." with 0 decimals and then
  // "12.000000".
  const std::size_t decimals = text.size() - dot - 1;
  if (decimals < 6) text.append(6 - decimals, '0');
  return text;
}

std::string DateText(const ado::DateTime& date) {
  char text[64];
  int length = std::snprintf(text, sizeof text, "'%04d-%02d-%02dT%02d:%02d:%02d", date.year, date.month, date.day,
                             date.hour, date.minute, date.second);
  if (date.nanosecond > 0) {
    char fraction[16];
    // Nine digits with the trailing zeros cut: 500000000 gives ".5", 123000 gives ".000123"; no
    // fraction when nanosecond is 0.
    std::snprintf(fraction, sizeof fraction, "%09d", date.nanosecond);
    std::size_t digits = std::strlen(fraction);
    while (digits > 0 && fraction[digits - 1] == '0') --digits;
    length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), ".%.*s",
                            static_cast<int>(digits), fraction);
  }
  return std::string(text, static_cast<std::size_t>(length)) + "'";
}

std::string InsertValueText(const ado::Variant& value) {
  using ado::VariantKind;
  switch (value.Kind()) {
    case VariantKind::I2:
    case VariantKind::I4:
    case VariantKind::UI1:
    case VariantKind::UI4:
    case VariantKind::I8:
    case VariantKind::UI8:
      return value.ToString();
    case VariantKind::R4:
      return FloatText(static_cast<float>(value.AsDouble()));
    case VariantKind::R8:
      return FloatText(value.AsDouble());
    case VariantKind::Currency:
      return CurrencyText(value.ToString());
    case VariantKind::Bool:
      // Written as 1 or 0, not as a quoted word.
      return value.AsBool() ? "1" : "0";
    case VariantKind::String:
      return sqlnames::QuoteLiteral(value.Text());
    case VariantKind::Date:
      return DateText(value.Date());
    case VariantKind::Decimal:
      // Unquoted, as the variant's own text, so no digits are lost to a floating conversion.
      return value.Text();
    case VariantKind::Binary:
      return HexText(value.Text());
    case VariantKind::Guid:
      return GuidText(value.Text());
    case VariantKind::Null:
    case VariantKind::Empty:
    default:
      // An empty value has nothing to recreate; NULL keeps the line valid.
      return " NULL ";
  }
}

}  // namespace admin
