// SQLite's text of a cell turned back into what SQLite holds: only the exact
// forms SQLite writes for integers, reals and blobs become those values.

#include <gtest/gtest.h>

#include <string>

#include "db/ado/odbc/SqliteTextValue.h"

namespace ado::odbc {
namespace {

// FromText follows the form of the text rather than the column's declared kind. The column only
// chooses among integer widths, so 300 in a TinyInt column becomes I4 while 7 becomes UI1. An
// integer text stays an integer even in a Double or Text column.
TEST(SqliteTextValueTest, OnlySqlitesOwnFormsBecomeNumbersAndBlobs) {
  struct Case {
    const char* text;
    OdbcValueKind column;
    VariantKind kind;
    const char* shown;  // ToString of the value
  };
  // Integers are I4 within 32 bits and I8 beyond; -2147483649 is one below the 32-bit minimum.
  // Reals are accepted only in the spellings listed here, such as 2.0, 0.0001, 1.0e-05 and Inf.
  // Close variants stay text: 2.50, 0.00001, 1e+300, 1.0E+300, 1.0e+5, -0.0 and inf. So do leading
  // zeros, a plus sign, -0, a leading blank and integers past the 64-bit maximum.
  const Case cases[] = {
      {"42", OdbcValueKind::Int32, VariantKind::I4, "42"},
      {"-2147483649", OdbcValueKind::Int32, VariantKind::I8, "-2147483649"},
      {"9223372036854775807", OdbcValueKind::Double, VariantKind::I8, "9223372036854775807"},
      {"-9223372036854775808", OdbcValueKind::Int64, VariantKind::I8, "-9223372036854775808"},
      {"300", OdbcValueKind::TinyInt, VariantKind::I4, "300"},
      {"7", OdbcValueKind::TinyInt, VariantKind::UI1, "7"},
      {"40000", OdbcValueKind::Int16, VariantKind::I4, "40000"},
      {"5", OdbcValueKind::Bit, VariantKind::Bool, "True"},
      {"12", OdbcValueKind::Text, VariantKind::I8, "12"},
      {"1.5", OdbcValueKind::Int32, VariantKind::R8, "1.5"},
      {"2.0", OdbcValueKind::Double, VariantKind::R8, "2"},
      {"-0.25", OdbcValueKind::Decimal, VariantKind::R8, "-0.25"},
      {"0.0", OdbcValueKind::Double, VariantKind::R8, "0"},
      {"0.0001", OdbcValueKind::Double, VariantKind::R8, "0.0001"},
      {"1.0e-05", OdbcValueKind::Double, VariantKind::R8, "1E-05"},
      {"1.0e+300", OdbcValueKind::Double, VariantKind::R8, "1E+300"},
      {"1.23456789012346e+29", OdbcValueKind::Decimal, VariantKind::R8, "1.23456789012346E+29"},
      {"123456789012346.0", OdbcValueKind::Double, VariantKind::R8, "123456789012346"},
      {"4.94065645841247e-324", OdbcValueKind::Double, VariantKind::R8, "4.94065645841247E-324"},
      {"Inf", OdbcValueKind::Double, VariantKind::R8, "Infinity"},
      {"-Inf", OdbcValueKind::Double, VariantKind::R8, "-Infinity"},
      {"X'00FF41'", OdbcValueKind::Int32, VariantKind::Binary, "0x00FF41"},
      {"X''", OdbcValueKind::Binary, VariantKind::Binary, "0x"},
      // Text that only looks like a number or a blob stays text.
      {"", OdbcValueKind::Int32, VariantKind::String, ""},
      {"abc", OdbcValueKind::Int32, VariantKind::String, "abc"},
      {"007", OdbcValueKind::Int32, VariantKind::String, "007"},
      {"+7", OdbcValueKind::Int32, VariantKind::String, "+7"},
      {"-0", OdbcValueKind::Int32, VariantKind::String, "-0"},
      {" 12", OdbcValueKind::Int32, VariantKind::String, " 12"},
      {"9223372036854775808", OdbcValueKind::Int64, VariantKind::String, "9223372036854775808"},
      {"2", OdbcValueKind::Double, VariantKind::I8, "2"},
      {"2.50", OdbcValueKind::Double, VariantKind::String, "2.50"},
      {"02.5", OdbcValueKind::Double, VariantKind::String, "02.5"},
      {"-0.0", OdbcValueKind::Double, VariantKind::String, "-0.0"},
      {"1e+300", OdbcValueKind::Double, VariantKind::String, "1e+300"},
      {"1.0E+300", OdbcValueKind::Double, VariantKind::String, "1.0E+300"},
      {"1.0e+5", OdbcValueKind::Double, VariantKind::String, "1.0e+5"},
      {"1.0e+05", OdbcValueKind::Double, VariantKind::String, "1.0e+05"},
      {"0.00001", OdbcValueKind::Double, VariantKind::String, "0.00001"},
      {"2024-02-29", OdbcValueKind::Date, VariantKind::String, "2024-02-29"},
      {"inf", OdbcValueKind::Double, VariantKind::String, "inf"},
      {"X'0'", OdbcValueKind::Binary, VariantKind::String, "X'0'"},
      {"X'0g'", OdbcValueKind::Binary, VariantKind::String, "X'0g'"},
      {"x'00'", OdbcValueKind::Binary, VariantKind::String, "x'00'"},
      {"かな", OdbcValueKind::Int32, VariantKind::String, "かな"},
  };
  for (const Case& c : cases) {
    const Variant value = SqliteTextValue::FromText(c.text, c.column);
    EXPECT_EQ(value.Kind(), c.kind) << c.text;
    // ToString shows reals in the E form and blobs as 0x hex, so the check covers both the kind
    // and the decoded content.
    EXPECT_EQ(value.ToString(), c.shown) << c.text;
  }
  // The blob hex is decoded to raw bytes, including a NUL, so the expected string is built with an
  // explicit length of 3.
  EXPECT_EQ(SqliteTextValue::FromText("X'00FF41'", OdbcValueKind::Binary).Text(), std::string("\0\xFF" "A", 3));

  // In a text column only a blob changes its class.
  EXPECT_EQ(SqliteTextValue::FromCharacterText("X'4142'").Kind(), VariantKind::Binary);
  // Number-like and empty texts give exactly the String value FromString builds. By contrast,
  // FromText turned 12 and 2.0 into numbers.
  for (const char* text : {"2.0", "12", "abc", ""}) {
    EXPECT_EQ(SqliteTextValue::FromCharacterText(text), Variant::FromString(text)) << text;
  }
}

}  // namespace
}  // namespace ado::odbc
