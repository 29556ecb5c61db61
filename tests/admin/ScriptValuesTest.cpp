// The value texts of the script's insert lines and its type names.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "app/admin/ScriptValues.h"

namespace {

using ado::Variant;

// Each pair is a value and the exact text InsertValueText must give for it. Null and an empty
// Variant both print as " NULL " with its spaces. Currency prints its stored integer divided by
// 10000: 123400 gives 12.340000 and -5 gives -0.000500. Date fractions keep only the digits they
// need, so 997000000 ns gives .997 and 123456000 ns gives .123456. Binary prints as 0x followed by
// upper-case hex, and non-finite doubles print as quoted words.
TEST(ScriptValuesTest, EveryValueKindGivesALiteralTheServerReadsBack) {
  ado::DateTime noon{2008, 2, 29, 12, 34, 56, 0};
  ado::DateTime fraction{1999, 12, 31, 23, 59, 59, 997000000};
  ado::DateTime micro{1, 1, 1, 0, 0, 0, 123456000};
  const std::pair<Variant, const char*> cases[] = {
      {Variant::MakeNull(), " NULL "},
      {Variant(), " NULL "},
      {Variant::FromI2(-32768), "-32768"},
      {Variant::FromI4(2147483647), "2147483647"},
      {Variant::FromUI1(255), "255"},
      {Variant::FromUI4(4294967295u), "4294967295"},
      {Variant::FromI8(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {Variant::FromI8(9007199254740993), "9007199254740993"},
      {Variant::FromUI8(18446744073709551615u), "18446744073709551615"},
      {Variant::FromR8(1.5), "1.500000"},
      {Variant::FromR8(1e-9), "1e-09"},
      {Variant::FromR8(0.1), "0.100000"},
      {Variant::FromR8(1.0 / 3.0), "0.3333333333333333"},
      {Variant::FromR8(-2.5e300), "-2.5e+300"},
      {Variant::FromR4(0.1f), "0.100000"},
      {Variant::FromR4(0.1234567f), "0.1234567"},
      {Variant::FromR4(2.5f), "2.500000"},
      {Variant::FromCurrency(123400), "12.340000"},
      {Variant::FromCurrency(-5), "-0.000500"},
      {Variant::FromCurrency(std::numeric_limits<std::int64_t>::max()), "922337203685477.580700"},
      {Variant::FromBool(true), "1"},
      {Variant::FromBool(false), "0"},
      {Variant::FromString("O'Neil"), "'O''Neil'"},
      {Variant::FromString(""), "''"},
      {Variant::FromString("日本語の'値'"), "'日本語の''値'''"},
      {Variant::FromDate(noon), "'2008-02-29T12:34:56'"},
      {Variant::FromDate(fraction), "'1999-12-31T23:59:59.997'"},
      {Variant::FromDate(micro), "'0001-01-01T00:00:00.123456'"},
      {Variant::FromDecimal("-12345678901234567890.1200"), "-12345678901234567890.1200"},
      {Variant::FromBinary(std::string("\x00\xff\x10", 3)), "0x00FF10"},
      {Variant::FromBinary(""), "0x"},
      {Variant::FromGuid("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"), "'6F9619FF-8B86-D011-B42D-00C04FC964FF'"},
      {Variant::FromR8(std::numeric_limits<double>::infinity()), "'Infinity'"},
      {Variant::FromR8(std::nan("")), "'NaN'"},
  };
  // The value's own ToString goes into any failure message, so the failing case can be seen.
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(admin::InsertValueText(value), text) << value.ToString();
  }
}

TEST(ScriptValuesTest, FloatingTextsReadBackToTheSameValue) {
  // The fixed seed makes every run test the same bit patterns.
  std::mt19937_64 random(20081224);
  std::uniform_int_distribution<std::uint64_t> bits;
  int checked = 0;
  while (checked < 4000) {
    const std::uint64_t pattern = bits(random);
    double value = 0;
    // Copying raw bits reaches subnormals, negatives and extreme exponents, which a numeric
    // distribution would seldom give.
    std::memcpy(&value, &pattern, sizeof value);
    // NaN and infinity are skipped before the count goes up, so exactly 4000 finite doubles are
    // checked.
    if (!std::isfinite(value)) continue;
    ++checked;
    const std::string text = admin::FloatText(value);
    // The text must parse back to the identical double, not just a nearby one.
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
    const float single = static_cast<float>(value);
    // A double beyond float range narrows to infinity and is skipped; its double check above still
    // counted.
    if (!std::isfinite(single)) continue;
    const std::string singleText = admin::FloatText(single);
    EXPECT_EQ(std::strtof(singleText.c_str(), nullptr), single) << singleText;
  }
}

TEST(ScriptValuesTest, TypeNamesFollowTheCodeTable) {
  const std::pair<int, const char*> cases[] = {
      {2, "smallint"}, {3, "int"}, {4, "float"}, {5, "real"}, {6, "smallmoney"}, {7, "datetime"},
      {11, "bit"}, {14, "decimal"}, {17, "tinyint"}, {20, "bigint"}, {72, "<GUID>"}, {128, "binary"},
      {130, "wchar"}, {131, "numeric"}, {135, "timestamp"}, {200, "varchar(20)"}, {203, "varchar(20)"},
      {205, "varbinary"}, {1, "<UNKNOW>"}, {206, "<UNKNOW>"},
  };
  // The size text "20" shows up only for codes 200 and 203. Codes missing from the table, such as
  // 1 and 206, give "<UNKNOW>".
  for (const auto& [code, name] : cases) EXPECT_EQ(admin::GeneratorTypeName(code, "20"), name) << code;
}

}  // namespace
