#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "db/ado/Variant.h"

namespace ado {
namespace {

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
  for (const TextCase& c : cases) EXPECT_EQ(c.value.ToString(), c.expected) << c.label;
}

TEST(VariantTest, StringKeepsEmbeddedNulBytes) {
  Variant value = Variant::FromString(std::string("a\0b", 3));
  EXPECT_EQ(value.Text().size(), 3u);
  EXPECT_EQ(value.ToString(), std::string("a\0b", 3));
}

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
    EXPECT_DOUBLE_EQ(c.value.AsDouble(), c.asDouble) << c.label;
  }
}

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
