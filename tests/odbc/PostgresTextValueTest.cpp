// PostgreSQL's text of money and dates turned into values: every locale's
// money format that can be read without guessing, and the placeholders the
// driver writes for dates it could not read.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "db/ado/odbc/PostgresTextValue.h"

namespace ado::odbc {
namespace {

// MoneyDecimal and Money must agree. When MoneyDecimal returns digits, Money gives a Decimal
// value; when it returns an empty string, Money returns the untouched text.
TEST(PostgresTextValueTest, MoneyTextBecomesAnExactDecimalOrStaysText) {
  struct Case {
    const char* text;
    const char* decimal;  // "" when the text is not read unambiguously
  };
  // The cases run from both ends of PostgreSQL's money range through three sign notations and
  // several grouping characters, including multibyte spaces and an apostrophe. They finish with
  // malformed or ambiguous forms that must be rejected.
  const Case cases[] = {
      {"$92,233,720,368,547,758.07", "92233720368547758.07"},
      {"-$92,233,720,368,547,758.08", "-92233720368547758.08"},
      {"$0.00", "0.00"},
      {"$1.50", "1.50"},
      {"-$1.50", "-1.50"},
      {"$-1.50", "-1.50"},
      {"($1.50)", "-1.50"},
      {"1.234,50 €", "1234.50"},
      {"-1.234.567,89 €", "-1234567.89"},
      {"1\xC2\xA0" "234,50\xC2\xA0€", "1234.50"},          // no-break space grouping
      {"1\xE2\x80\xAF" "234\xE2\x80\xAF" "567,00 €", "1234567.00"},  // narrow no-break space
      {"Fr. 1'234.50", "1234.50"},
      {"₹ 12,34,567.00", "1234567.00"},
      {"￥12", "12"},
      {"￥1,234,567", "1234567"},
      {"1,5 kr", "1.5"},
      // A lone separator before three digits is a decimal point in some
      // locales and grouping in others.
      {"￥1,235", ""},
      {"1.235 €", ""},
      {"", ""},
      {"$", ""},
      {"--$1.50", ""},
      {"-($1.50)", ""},
      {"$1.50)", ""},
      {"1.5e3", ""},
      {"$1,,234.00", ""},
      {"$1,2345.00", ""},
      {"$1.234,567,89", ""},
      {"$1,234.", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PostgresTextValue::MoneyDecimal(c.text), c.decimal) << c.text;
    const Variant value = PostgresTextValue::Money(c.text);
    // An empty expected decimal marks a rejected text.
    if (*c.decimal != '\0') {
      EXPECT_EQ(value.Kind(), VariantKind::Decimal) << c.text;
    } else {
      EXPECT_EQ(value.Kind(), VariantKind::String) << c.text;
      // A rejected text comes back byte for byte, so nothing the server sent is lost.
      EXPECT_EQ(value.Text(), c.text);
    }
  }
}

TEST(PostgresTextValueTest, OrdinaryDatesAndTimesBecomeDatesAndTheRestStaysText) {
  struct Case {
    const char* text;
    bool isDate;
    DateTime date;  // when isDate
  };
  // Time-only texts are dated 1899-12-30. A zone offset is dropped, not applied, so 04:14:15+09
  // stays 04:14. Fractions keep up to nine digits, so .25 becomes 250000000 nanoseconds. BC dates,
  // infinities, impossible fields, a bare trailing dot, ten fractional digits and the T separator
  // all stay text.
  const Case cases[] = {
      {"2024-02-29", true, {2024, 2, 29, 0, 0, 0, 0}},
      {"0001-01-01", true, {1, 1, 1, 0, 0, 0, 0}},
      {"2024-02-29 13:14:15", true, {2024, 2, 29, 13, 14, 15, 0}},
      {"2024-02-29 13:14:15.25", true, {2024, 2, 29, 13, 14, 15, 250000000}},
      {"2024-02-29 13:14:15.123456789", true, {2024, 2, 29, 13, 14, 15, 123456789}},
      {"2024-02-29 04:14:15.25+09", true, {2024, 2, 29, 4, 14, 15, 250000000}},
      {"2024-02-29 04:14:15-03:30", true, {2024, 2, 29, 4, 14, 15, 0}},
      {"1880-01-01 00:00:00+09:18:59", true, {1880, 1, 1, 0, 0, 0, 0}},
      {"13:14:15.5", true, {1899, 12, 30, 13, 14, 15, 500000000}},
      {"00:00:00", true, {1899, 12, 30, 0, 0, 0, 0}},
      {"infinity", false, {}},
      {"-infinity", false, {}},
      {"0044-03-15 BC", false, {}},
      {"0044-03-15 10:00:00 BC", false, {}},
      {"12345-06-07", false, {}},
      {"2023-02-29", false, {}},
      {"2024-13-01", false, {}},
      {"0000-00-00", false, {}},
      {"24:00:00", false, {}},
      {"13:60:00", false, {}},
      {"2024-02-29 13:14:15.", false, {}},
      {"2024-02-29 13:14:15.1234567890", false, {}},
      {"2024-02-29T13:14:15", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    const Variant value = PostgresTextValue::DateTime(c.text);
    if (!c.isDate) {
      EXPECT_EQ(value.Kind(), VariantKind::String) << c.text;
      EXPECT_EQ(value.Text(), c.text);
      continue;
    }
    // ASSERT rather than EXPECT: once the kind is wrong, comparing the value with the date would
    // only repeat the failure.
    ASSERT_EQ(value.Kind(), VariantKind::Date) << c.text;
    EXPECT_EQ(value, Variant::FromDate(c.date)) << c.text;
  }
}

TEST(PostgresTextValueTest, DriverPlaceholdersAreResolvedByTheLeadingNumber) {
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    const char* driverText;
    double leadingNumber;
    int month;
    const char* text;  // ToString of the value
  };
  const Case cases[] = {
      {"0000-00-00", infinity, 0, "infinity"},
      {"0000-00-00", -infinity, 0, "-infinity"},
      {"9999-12-31 23:59:59", infinity, 0, "infinity"},
      {"9999-01-01 00:00:00 BC", -infinity, 0, "-infinity"},
      {"1234-00-00", 12345, 6, "12345-06-??"},
      {"5874-00-00", 5874897, 12, "5874897-12-??"},
      {"1234-00-00", 12345, 0, "12345-?\?-??"},
      {"0000-00-00 00:00:00", 294276, 12, "294276-12-?? ??:??:??"},
      // A real last second of 9999 is what it says.
      {"9999-12-31 23:59:59", 9999, 12, "9999/12/31 23:59:59"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(PostgresTextValue::IsDriverPlaceholder(c.driverText)) << c.driverText;
    EXPECT_EQ(PostgresTextValue::FromPlaceholder(c.driverText, c.leadingNumber, c.month).ToString(), c.text)
        << c.driverText << " " << c.leadingNumber;
  }
  // Ordinary dates, a midnight timestamp, a BC timestamp and a bare time are not placeholders, so
  // zeros in a text alone do not make one.
  for (const char* ordinary : {"2024-02-29", "2024-02-29 00:00:00", "0044-03-15 10:00:00 BC", "13:14:15"}) {
    EXPECT_FALSE(PostgresTextValue::IsDriverPlaceholder(ordinary)) << ordinary;
  }
}

}  // namespace
}  // namespace ado::odbc
