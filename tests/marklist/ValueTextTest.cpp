/*
 * Checks that CValueText::FromVariant turns each kind of ado::Variant into the text and mark a
 * grid cell shows. A table of named cases pairs each value with its expected text and mark, and
 * one loop runs every case under a trace of its name. Only a null value gets mark 1, while a
 * string reading (NULL) keeps mark 0, so the mark and not the text tells a real null apart.
 */
#include <string>

#include <gtest/gtest.h>

#include "app/execution/ValueText.h"

namespace {

using ado::DateTime;
using ado::Variant;

// One row of the table: name labels a failure, value goes in, and text and mark are what
// FromVariant must return.
struct Case {
  const char* name;
  Variant value;
  std::string text;
  int mark;
};

TEST(ValueTextTest, EveryKindOfValueGivesTheGridTextAndMark) {
  // Integers are taken at the ends of their ranges. r8 rounds to fifteen significant digits and r4
  // to seven, which hides noise such as 0.1 + 0.2. Currency counts ten-thousandths, so 12345 shows
  // as 1.2345. Decimal text loses extra zeros and a plus sign. Dates drop fractions of a second
  // and leave out a midnight time. Binary is 0x followed by two upper-case hex digits per byte.
  const Case cases[] = {
      {"null", Variant::MakeNull(), "(NULL)", 1},
      {"empty", Variant(), "", 0},
      {"true", Variant::FromBool(true), "TRUE(-1)", 0},
      {"false", Variant::FromBool(false), "FALSE(0)", 0},
      {"string", Variant::FromString("日本語 text\twith tab"), "日本語 text\twith tab", 0},
      {"string that reads (NULL)", Variant::FromString("(NULL)"), "(NULL)", 0},
      {"empty string", Variant::FromString(""), "", 0},
      {"i2", Variant::FromI2(-32768), "-32768", 0},
      {"i4", Variant::FromI4(2147483647), "2147483647", 0},
      {"i8", Variant::FromI8(-9223372036854775807LL - 1), "-9223372036854775808", 0},
      {"ui1", Variant::FromUI1(255), "255", 0},
      {"r8 fraction", Variant::FromR8(-0.25), "-0.25", 0},
      {"r8 rounding noise", Variant::FromR8(0.1 + 0.2), "0.3", 0},
      {"r8 fifteen digits", Variant::FromR8(1.0 / 3.0), "0.333333333333333", 0},
      {"r8 whole", Variant::FromR8(123456789012345.0), "123456789012345", 0},
      {"r8 huge", Variant::FromR8(1e20), "1E+20", 0},
      {"r4 seven digits", Variant::FromR4(3.14159274f), "3.141593", 0},
      {"r4 tenth", Variant::FromR4(0.1f), "0.1", 0},
      {"r4 whole", Variant::FromR4(1234567.0f), "1234567", 0},
      {"currency four decimals", Variant::FromCurrency(12345), "1.2345", 0},
      {"currency trailing zeros", Variant::FromCurrency(-15000), "-1.5", 0},
      {"currency whole", Variant::FromCurrency(10000), "1", 0},
      {"decimal scale", Variant::FromDecimal("-12.3400"), "-12.34", 0},
      {"decimal exact", Variant::FromDecimal("12345678901234567890.123456789"), "12345678901234567890.123456789", 0},
      {"decimal whole", Variant::FromDecimal("100"), "100", 0},
      {"decimal zero", Variant::FromDecimal("-0.000"), "0", 0},
      {"decimal no leading digit", Variant::FromDecimal(".50"), "0.5", 0},
      {"decimal leading zeros", Variant::FromDecimal("+007.0"), "7", 0},
      // Text that is not a plain number stays whole, its sign included.
      {"decimal minus infinity", Variant::FromDecimal("-Infinity"), "-Infinity", 0},
      {"decimal plus infinity", Variant::FromDecimal("+Infinity"), "+Infinity", 0},
      {"decimal infinity", Variant::FromDecimal("Infinity"), "Infinity", 0},
      {"decimal exponent", Variant::FromDecimal("-1.5E+10"), "-1.5E+10", 0},
      {"decimal sign alone", Variant::FromDecimal("-"), "-", 0},
      {"decimal point alone", Variant::FromDecimal("-."), "-.", 0},
      {"decimal two points", Variant::FromDecimal("-1.2.3"), "-1.2.3", 0},
      {"decimal nan", Variant::FromDecimal("NaN"), "NaN", 0},
      {"date at midnight", Variant::FromDate(DateTime{2024, 1, 5, 0, 0, 0, 0}), "2024/01/05", 0},
      {"date and time", Variant::FromDate(DateTime{2024, 3, 4, 9, 5, 7, 0}), "2024/03/04 9:05:07", 0},
      {"date, time, fraction", Variant::FromDate(DateTime{2024, 12, 31, 23, 59, 58, 500000000}),
       "2024/12/31 23:59:58", 0},
      {"time of day", Variant::FromDate(DateTime{1899, 12, 30, 13, 45, 0, 0}), "13:45:00", 0},
      {"day zero", Variant::FromDate(DateTime{1899, 12, 30, 0, 0, 0, 0}), "0:00:00", 0},
      {"binary", Variant::FromBinary(std::string("\x00\xAB\xFF", 3)), "0x00ABFF", 0},
      {"empty binary", Variant::FromBinary(""), "0x", 0},
      {"guid", Variant::FromGuid("{12345678-9ABC-DEF0-1234-56789ABCDEF0}"), "{12345678-9ABC-DEF0-1234-56789ABCDEF0}", 0},
  };
  for (const Case& c : cases) {
    // The trace adds the case name to both expectations below, so a failure names its row.
    SCOPED_TRACE(c.name);
    const CValueText shown = CValueText::FromVariant(c.value);
    EXPECT_EQ(shown.text, c.text);
    EXPECT_EQ(shown.mark, c.mark);
  }
}

}  // namespace
