/*
 * Checks the Variant value type: its text for each kind, its integer, double and boolean views,
 * its in-place setters and its equality. Text is compared against fixed tables. Floating text is
 * compared against a printf %g reference built here, over hand-picked edge cases and tens of
 * thousands of random bit patterns and decimal strings. Fixed seeds make any failure repeat. The
 * setter test overwrites copies of variants that hold text, a date, a double or binary, and checks
 * that nothing of the old payload survives.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "db/ado/Variant.h"

namespace ado {
namespace {

// One row of the ToString table. The label is streamed with a failure so the failing kind can be
// named.
struct TextCase {
  const char* label;
  Variant value;
  std::string expected;
};

TEST(VariantTest, ToStringWritesEachKindAsDocumented) {
  const TextCase cases[] = {
      {"empty", Variant(), ""},
      {"null", Variant::MakeNull(), ""},
      {"i2", Variant::FromI2(-5), "-5"},
      {"i4", Variant::FromI4(std::numeric_limits<std::int32_t>::min()), "-2147483648"},
      {"i8", Variant::FromI8(std::numeric_limits<std::int64_t>::max()), "9223372036854775807"},
      {"ui1", Variant::FromUI1(255), "255"},
      {"ui4 largest", Variant::FromUI4(4294967295u), "4294967295"},
      {"ui8 largest", Variant::FromUI8(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
      {"r8 plain", Variant::FromR8(1.5), "1.5"},
      {"r8 binary noise", Variant::FromR8(0.1 + 0.2), "0.3"},
      {"r8 fifteen digits", Variant::FromR8(1.0 / 3.0), "0.333333333333333"},
      {"r8 whole", Variant::FromR8(100.0), "100"},
      {"r8 largest plain", Variant::FromR8(123456789012345.0), "123456789012345"},
      {"r8 large", Variant::FromR8(1e15), "1E+15"},
      {"r8 small", Variant::FromR8(0.0001), "0.0001"},
      {"r8 tiny", Variant::FromR8(1e-5), "1E-05"},
      {"r8 negative zero", Variant::FromR8(-0.0), "0"},
      {"r4", Variant::FromR4(0.1f), "0.1"},
      {"r4 seven digits", Variant::FromR4(1.0f / 3.0f), "0.3333333"},
      {"r4 large", Variant::FromR4(3.4028235e38f), "3.402823E+38"},
      {"currency fraction", Variant::FromCurrency(12345), "1.2345"},
      {"currency whole", Variant::FromCurrency(10000), "1"},
      {"currency trailing zeros", Variant::FromCurrency(-15000), "-1.5"},
      {"currency small", Variant::FromCurrency(5), "0.0005"},
      {"currency smallest", Variant::FromCurrency(std::numeric_limits<std::int64_t>::min()),
       "-922337203685477.5808"},
      {"decimal keeps its scale", Variant::FromDecimal("-12.3400"), "-12.3400"},
      {"date at midnight", Variant::FromDate({2024, 1, 2, 0, 0, 0, 0}), "2024/01/02"},
      {"date with time", Variant::FromDate({2024, 1, 2, 3, 4, 5, 0}), "2024/01/02 3:04:05"},
      {"date late", Variant::FromDate({1999, 12, 31, 23, 59, 59, 0}), "1999/12/31 23:59:59"},
      {"bool true", Variant::FromBool(true), "True"},
      {"bool false", Variant::FromBool(false), "False"},
      {"string", Variant::FromString("日本語"), "日本語"},
      {"binary", Variant::FromBinary(std::string("\x00\xff\x10", 3)), "0x00FF10"},
      {"binary empty", Variant::FromBinary(""), "0x"},
      {"guid", Variant::FromGuid("{01234567-89AB-CDEF-0123-456789ABCDEF}"), "{01234567-89AB-CDEF-0123-456789ABCDEF}"},
  };
  // EXPECT rather than ASSERT, so every mismatching row is reported in one run.
  for (const TextCase& c : cases) EXPECT_EQ(c.value.ToString(), c.expected) << c.label;
}

// What printf's %g writes with the precision the variant uses (R8 15, R4 7
// significant digits), with the exponent's 'e' upper-cased; the special
// values the variant writes in words. The reference is computed here, so a
// faster formatter has to agree with printf digit for digit.
std::string PrintfText(double v, int precision) {
  // NaN and the infinities are written as words instead of printf's nan/inf. NaN's sign is
  // dropped, so both NaNs in the value list expect "NaN".
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  // Zero is caught first, so -0.0, which %g prints as "-0", expects "0".
  if (v == 0) return "0";
  char buffer[64];
  // The 64-byte buffer is enough for the longest %g output at 15 digits: sign, digits, point, 'e',
  // exponent sign and three exponent digits.
  std::snprintf(buffer, sizeof buffer, "%.*g", precision, v);
  std::string text(buffer);
  // %g writes at most one 'e'. The exponent keeps printf's form of at least two digits, so 1e-5
  // becomes "1E-05".
  if (std::size_t e = text.find('e'); e != std::string::npos) text[e] = 'E';
  return text;
}

// memcpy reinterprets the 64 bits as a double without undefined behaviour. Random words therefore
// become every kind of double, NaNs and denormals included.
double FromBits(std::uint64_t bits) {
  double v = 0;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The inverse of FromBits, used to print a failing value's exact bits in hex.
std::uint64_t ToBits(double v) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

// Each value is checked as R8 against 15 digits, and then, narrowed to float, as R4 against 7
// digits.
TEST(VariantTest, FloatingTextMatchesPrintfDigitForDigit) {
  std::vector<double> values = {
      0.0, -0.0, 1.0, -1.0, 0.1, 0.2, 0.3, 0.1 + 0.2, 1.0 / 3.0, 2.0 / 3.0, -1.0 / 3.0, 0.5, 0.25, 2.5, 0.125,
      // Denormals and the ends of the range.
      DBL_MIN, -DBL_MIN, DBL_TRUE_MIN, -DBL_TRUE_MIN, DBL_MIN / 3, DBL_MAX, -DBL_MAX, DBL_EPSILON, 1 + DBL_EPSILON,
      FLT_MAX, FLT_MIN, FLT_TRUE_MIN,
      std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
      // Where %g turns to an exponent, and the digits that round across it.
      1e14, 99999999999999.9, 999999999999999.0, 999999999999999.4, 999999999999999.5, 9999999999999995.0,
      1e15, 1e15 - 1, 1e15 + 1, 1e16, 1e16 - 2, 1e16 + 2, 1e17, 1e17 - 16, 1e17 + 16, 123456789012345.0,
      1234567890123456.0, 12345678901234567.0, 1e21, 1e22, 1e23, 1e100, 1e300, 1e308,
      9999999.0, 9999999.5, 99999995.0, 1e6, 1e7, 1e8, 1234567.0, 12345678.0,
      // Negative exponents, and the switch to an exponent below 1e-4.
      1e-4, 1e-5, 9.99999999999999e-5, 0.000099999999999999995, 0.00012345, 1e-10, 1.5e-300, 1e-308, 2.5e-7,
      // Halfway cases of the last digit kept.
      0.1234567890123445, 0.1234567890123455, 1.0000000000000005, 2.0000000000000004, 5e-324, 0.15, 0.35, 1.45,
      2.675, 1.0000005, 0.33333335, 9.5, 99.5, 0.05,
      // Integers stored as doubles.
      2.0, 10.0, 100.0, 1024.0, 65535.0, 2147483647.0, -2147483648.0, 4294967296.0, 9007199254740991.0,
      9007199254740992.0, 9007199254740993.0, 9223372036854775807.0, -9223372036854775808.0, 18446744073709551615.0,
  };
  // Every kind of bit pattern, so that no rounding rule goes untried.
  std::mt19937_64 random(20240611);
  // Each iteration appends four values, so 80000 random values join the fixed list.
  for (int i = 0; i < 20000; ++i) {
    const double v = FromBits(random());
    values.push_back(v);
    // Shifting by i % 64 spreads the integers over every width, from the full 64 bits down to a
    // single bit at a shift of 63.
    values.push_back(static_cast<double>(static_cast<std::int64_t>(random() >> (i % 64))));
    // Values with at most four decimals, up to 9999.9999. Their decimal text is short but their
    // binary value is inexact.
    values.push_back(static_cast<double>(random() % 100000000) / 10000.0);
    // Numbers of 1 to 17 digits at every magnitude: short ones are laid out
    // from their shortest form, which must place the point and choose the
    // exponent as printf does.
    const int digits = 1 + i % 17;
    std::string text = i % 2 ? "-" : "";
    // std::to_string of a number below 10^17 can be shorter than the wanted digit count; substr
    // then keeps all it has.
    text += std::to_string(random() % 100000000000000000ULL).substr(0, digits);
    text += 'e';
    // The exponent lies in [-340, 319], so strtod also yields denormals, zeros from underflow and
    // infinities from overflow.
    text += std::to_string(static_cast<int>(random() % 660) - 340);
    values.push_back(std::strtod(text.c_str(), nullptr));
  }
  for (double v : values) {
    const std::string r8 = Variant::FromR8(v).ToString();
    // ASSERT stops at the first mismatch, so a broken formatter cannot flood the log with
    // thousands of failures.
    ASSERT_EQ(r8, PrintfText(v, 15)) << "R8 of bits " << std::hex << ToBits(v);
    // Converting a finite double above FLT_MAX to float would be undefined behaviour, so only that
    // value's R4 check is skipped. Infinities and NaNs still go through.
    if (std::isfinite(v) && std::fabs(v) > FLT_MAX) continue;  // no such float
    const float f = static_cast<float>(v);
    const std::string r4 = Variant::FromR4(f).ToString();
    // The float widens to double exactly, so the reference is printf's 7 digits of the exact float
    // value.
    ASSERT_EQ(r4, PrintfText(f, 7)) << "R4 of " << r8;
  }
}

// 32-bit counterparts of FromBits and ToBits, for floats.
float FloatFromBits(std::uint32_t bits) {
  float f = 0;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

std::uint32_t FloatBits(float f) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// R4 text has a way of its own, which the doubles above hardly reach: the
// floats where the 7th digit is a close or an exact tie, the edges of each
// decade, and the ends of the range.
TEST(VariantTest, FloatTextMatchesPrintfAcrossTheFloats) {
  // At 2^33 neighbouring floats are 1024 apart, more than the 1000 that the 7th significant digit
  // resolves there. 8589935616 is the next float after 2^33.
  std::vector<float> values = {
      // Exact ties of the 7th digit, which round to the even neighbour.
      1234567.5f, 1234568.5f, 4194304.5f, 8388607.5f, 12345675.0f, 12345665.0f, 99999995.0f, 0.5f, 0.125f,
      // A 7-digit step narrower than a float step: 2^33 and above to 10^10.
      8589934592.0f, 8589935616.0f, 9999999488.0f, 1e10f, 3.4028235e38f, 1.17549435e-38f, 1.4e-45f,
      9999999.0f, 10000000.0f, 999999.94f, 0.99999994f, 1.00000012f, 3.14159274f, 0.1f, 0.3f,
  };
  // Consecutive floats across each power of ten.
  for (int exponent = -45; exponent <= 38; ++exponent) {
    // Positive float bit patterns are ordered like their values. The 600 patterns around the float
    // nearest each power of ten are therefore consecutive floats on both sides of it.
    const std::uint32_t middle = FloatBits(static_cast<float>(std::pow(10.0, exponent)));
    for (std::uint32_t bits = middle - 300; bits < middle + 300; ++bits) values.push_back(FloatFromBits(bits));
  }
  std::mt19937 random(20261217);
  // 200000 random 32-bit patterns, which include NaNs, infinities and denormals.
  for (int i = 0; i < 200000; ++i) values.push_back(FloatFromBits(random()));
  for (float f : values) {
    // Each value is also checked negated; for a NaN this flips only its sign bit.
    for (float value : {f, -f}) {
      ASSERT_EQ(Variant::FromR4(value).ToString(), PrintfText(value, 7)) << "R4 of bits " << std::hex << FloatBits(value);
    }
  }
}

// A block's values are set again in place, row after row: whatever a value
// held before, the new one is the value From* gives, with no text or date
// of the old one left in it.
TEST(VariantTest, SettingInPlaceLeavesNothingOfTheOldValue) {
  // The lambdas in the table capture nothing, which is what lets them convert to a plain function
  // pointer.
  struct SetCase {
    const char* label;
    void (*set)(Variant&);
    Variant expected;
  };
  const SetCase cases[] = {
      {"null", [](Variant& v) { v.SetNull(); }, Variant::MakeNull()},
      {"i2", [](Variant& v) { v.SetI2(-7); }, Variant::FromI2(-7)},
      {"i4", [](Variant& v) { v.SetI4(INT32_MIN); }, Variant::FromI4(INT32_MIN)},
      {"i8", [](Variant& v) { v.SetI8(INT64_MAX); }, Variant::FromI8(INT64_MAX)},
      {"ui1", [](Variant& v) { v.SetUI1(255); }, Variant::FromUI1(255)},
      {"ui4", [](Variant& v) { v.SetUI4(UINT32_MAX); }, Variant::FromUI4(UINT32_MAX)},
      {"ui8", [](Variant& v) { v.SetUI8(UINT64_MAX); }, Variant::FromUI8(UINT64_MAX)},
      {"r4", [](Variant& v) { v.SetR4(0.1f); }, Variant::FromR4(0.1f)},
      {"r8", [](Variant& v) { v.SetR8(-2.5); }, Variant::FromR8(-2.5)},
      {"bool", [](Variant& v) { v.SetBool(true); }, Variant::FromBool(true)},
      {"date", [](Variant& v) { v.SetDate({2024, 2, 29, 1, 2, 3, 4}); }, Variant::FromDate({2024, 2, 29, 1, 2, 3, 4})},
  };
  // One old value of each payload kind: a 100-character string, a date, a double and binary bytes.
  const Variant before[] = {Variant::FromString(std::string(100, 'x')), Variant::FromDate({2001, 2, 3, 4, 5, 6, 7}),
                            Variant::FromR8(1.5), Variant::FromBinary("\x01")};
  for (const SetCase& c : cases) {
    for (const Variant& old : before) {
      // The copy lets every case start from the same unchanged old value.
      Variant value = old;
      c.set(value);
      EXPECT_TRUE(value == c.expected) << c.label << " over " << old.ToString();
      EXPECT_EQ(value.ToString(), c.expected.ToString()) << c.label;
      // Text() must be empty for every kind set here, which catches string or binary bytes left
      // from the old value.
      EXPECT_EQ(value.Text(), "") << c.label;
      EXPECT_EQ(value.AsInt64(), c.expected.AsInt64()) << c.label;
      // Year and second of Date() must match the expected value's, which catches a date left from
      // the old value when the new kind is not a date.
      EXPECT_EQ(value.Date().year, c.expected.Date().year) << c.label;
      EXPECT_EQ(value.Date().second, c.expected.Date().second) << c.label;
    }
  }
}

TEST(VariantTest, StringKeepsEmbeddedNulBytes) {
  // The explicit length of 3 keeps the NUL and the 'b' that a plain literal would cut off.
  Variant value = Variant::FromString(std::string("a\0b", 3));
  EXPECT_EQ(value.Text().size(), 3u);
  EXPECT_EQ(value.ToString(), std::string("a\0b", 3));
}

// Halves round to even: currency 2.5 gives 2, 3.5 gives 4, and R8 2.5 gives 2, while -2.5001 is
// past the half and gives -3. Decimal -12.5 gives -12. Bool true reads as -1, and values beyond
// int64 clamp to its maximum. The string 2^53+1 keeps its exact integer, while its double view
// rounds to 2^53. Non-numeric text, a date and null give 0.
TEST(VariantTest, NumericViewsConvertAndRoundHalvesToEven) {
  struct Case {
    const char* label;
    Variant value;
    std::int64_t asInt;
    double asDouble;
  };
  const Case cases[] = {
      {"bool true is -1", Variant::FromBool(true), -1, -1.0},
      {"currency 2.5", Variant::FromCurrency(25000), 2, 2.5},
      {"currency 3.5", Variant::FromCurrency(35000), 4, 3.5},
      {"currency -2.5001", Variant::FromCurrency(-25001), -3, -2.5001},
      {"r8 2.5", Variant::FromR8(2.5), 2, 2.5},
      {"r8 huge clamps", Variant::FromR8(1e300), std::numeric_limits<std::int64_t>::max(), 1e300},
      {"string with blanks", Variant::FromString(" 42 "), 42, 42.0},
      {"string beyond double precision", Variant::FromString("9007199254740993"), 9007199254740993LL,
       9007199254740992.0},
      {"string exponent", Variant::FromString("1.5e3"), 1500, 1500.0},
      {"string not a number", Variant::FromString("abc"), 0, 0.0},
      {"decimal", Variant::FromDecimal("-12.5"), -12, -12.5},
      {"ui4 above int32", Variant::FromUI4(4294967295u), 4294967295LL, 4294967295.0},
      {"ui8 within int64", Variant::FromUI8(9007199254740993ULL), 9007199254740993LL, 9007199254740992.0},
      {"ui8 above int64 clamps", Variant::FromUI8(std::numeric_limits<std::uint64_t>::max()),
       std::numeric_limits<std::int64_t>::max(), 18446744073709551615.0},
      {"date", Variant::FromDate({2024, 1, 2, 0, 0, 0, 0}), 0, 0.0},
      {"null", Variant::MakeNull(), 0, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.AsInt64(), c.asInt) << c.label;
    // EXPECT_DOUBLE_EQ accepts values within four units in the last place.
    EXPECT_DOUBLE_EQ(c.value.AsDouble(), c.asDouble) << c.label;
  }
}

// Numbers are true when non-zero. Text is true for "TRUE", "-1" and "1", false for "0" and "yes".
// Null is false.
TEST(VariantTest, AsBoolFollowsKindAndText) {
  struct Case {
    Variant value;
    bool expected;
  };
  const Case cases[] = {
      {Variant::FromBool(true), true},   {Variant::FromI4(2), true},          {Variant::FromI4(0), false},
      {Variant::FromR8(0.0), false},     {Variant::FromString("TRUE"), true}, {Variant::FromString("-1"), true},
      {Variant::FromString("1"), true},  {Variant::FromString("0"), false},   {Variant::FromString("yes"), false},
      {Variant::MakeNull(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value.AsBool(), c.expected) << c.value.ToString();
}

// Equality needs the same kind as well as the same value. A 1 held as I4, I8 or UI4 differs, a
// string differs from binary with the same bytes, and an empty variant differs from null. UI8 with
// only its top bit set must still compare equal to itself.
TEST(VariantTest, EqualityNeedsTheSameKindAndValue) {
  EXPECT_EQ(Variant::MakeNull(), Variant::MakeNull());
  EXPECT_EQ(Variant::FromString("a"), Variant::FromString("a"));
  EXPECT_FALSE(Variant::FromI4(1) == Variant::FromI8(1));
  EXPECT_FALSE(Variant::FromUI4(1) == Variant::FromI4(1));
  EXPECT_EQ(Variant::FromUI8(1ULL << 63), Variant::FromUI8(1ULL << 63));
  EXPECT_FALSE(Variant::FromString("a") == Variant::FromBinary("a"));
  EXPECT_FALSE(Variant() == Variant::MakeNull());
  EXPECT_FALSE(Variant::FromDate({2024, 1, 2, 3, 4, 5, 0}) == Variant::FromDate({2024, 1, 2, 3, 4, 6, 0}));
}

}  // namespace
}  // namespace ado
