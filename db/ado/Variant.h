#pragma once
// The value of one field: what the data access layer delivers for a column.
// Plain value type, any thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace ado {

enum class VariantKind : std::uint8_t {
  Empty,
  Null,
  I2,
  I4,
  I8,
  UI1,
  UI4,       // unsigned 32-bit, e.g. an object id
  UI8,       // unsigned 64-bit; above the range of I8 only through AsDouble and ToString
  R4,
  R8,
  Currency,  // 64-bit integer scaled by 10,000
  Date,      // calendar date and time, see DateTime
  Bool,
  String,    // UTF-8 text (may hold NUL bytes)
  Decimal,   // exact decimal text, e.g. "-12.3400" (scale kept)
  Binary,    // raw bytes
  Guid,      // text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
};

struct DateTime {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int nanosecond = 0;
};

class Variant {
 public:
  Variant() = default;

  static Variant MakeNull();
  static Variant FromI2(std::int16_t v);
  static Variant FromI4(std::int32_t v);
  static Variant FromI8(std::int64_t v);
  static Variant FromUI1(std::uint8_t v);
  static Variant FromUI4(std::uint32_t v);
  static Variant FromUI8(std::uint64_t v);
  static Variant FromR4(float v);
  static Variant FromR8(double v);
  static Variant FromCurrency(std::int64_t scaledBy10000);
  static Variant FromDate(const DateTime& v);
  static Variant FromBool(bool v);
  static Variant FromString(std::string v);
  static Variant FromDecimal(std::string exactText);
  static Variant FromBinary(std::string bytes);
  static Variant FromGuid(std::string text);

  // Makes this an empty value of kind (String, Decimal, Binary or Guid) and
  // returns its text to fill in place. The text keeps the storage it had, so
  // a block of values that is filled again and again allocates no text per
  // value once it has grown.
  std::string& ResetText(VariantKind kind) {
    ResetScalar(kind);
    return m_text;
  }

  // The same for the other kinds: this becomes the value From* would give,
  // without a temporary and with the text's storage kept for a later
  // ResetText. Inline: a block refill sets every cell of every row.
  void SetNull() { ResetScalar(VariantKind::Null); }
  void SetI2(std::int16_t v) { ResetScalar(VariantKind::I2).m_int = v; }
  void SetI4(std::int32_t v) { ResetScalar(VariantKind::I4).m_int = v; }
  void SetI8(std::int64_t v) { ResetScalar(VariantKind::I8).m_int = v; }
  void SetUI1(std::uint8_t v) { ResetScalar(VariantKind::UI1).m_int = v; }
  void SetUI4(std::uint32_t v) { ResetScalar(VariantKind::UI4).m_int = v; }
  void SetUI8(std::uint64_t v) { ResetScalar(VariantKind::UI8).m_unsigned = v; }
  void SetR4(float v) { ResetScalar(VariantKind::R4).m_double = v; }
  void SetR8(double v) { ResetScalar(VariantKind::R8).m_double = v; }
  void SetBool(bool v) { ResetScalar(VariantKind::Bool).m_bool = v; }
  void SetDate(const DateTime& v) { ResetScalar(VariantKind::Date).m_date = v; }

  VariantKind Kind() const { return m_kind; }
  bool IsNull() const { return m_kind == VariantKind::Null; }
  bool IsEmpty() const { return m_kind == VariantKind::Empty; }
  bool IsNullOrEmpty() const { return IsNull() || IsEmpty(); }

  // Numeric views. Integers, Bool (true = -1), Currency (scaled down), R4/R8,
  // Decimal and numeric String convert; anything else gives 0. A UI8 above
  // the range of int64 gives its largest value.
  std::int64_t AsInt64() const;
  double AsDouble() const;
  // Bool as stored; numbers are true when non-zero; "true"/"-1"/"1" texts true.
  bool AsBool() const;

  // The payload of String, Decimal, Binary and Guid (empty for other kinds).
  const std::string& Text() const { return m_text; }
  const DateTime& Date() const { return m_date; }

  // Plain text of the value: integers in decimal, R8 with up to 15 and R4 with
  // up to 7 significant digits, Currency with up to four decimals, Decimal
  // exact, Date "yyyy/MM/dd H:mm:ss" (time left out at midnight), Bool
  // "True"/"False", Binary "0x" + hex, Null and Empty "".
  std::string ToString() const;

  bool operator==(const Variant& other) const;

 private:
  Variant& ResetScalar(VariantKind kind) {
    m_kind = kind;
    m_int = 0;
    m_date = DateTime{};
    m_text.clear();
    return *this;
  }

  VariantKind m_kind = VariantKind::Empty;
  union {
    std::int64_t m_int = 0;
    std::uint64_t m_unsigned;  // UI8 only
    double m_double;
    bool m_bool;
  };
  std::string m_text;
  DateTime m_date;
};

}  // namespace ado
