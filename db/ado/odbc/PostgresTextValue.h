#pragma once
// PostgreSQL values that the driver's C structures cannot carry exactly, read
// as the server's text instead: dates and times (infinity, years beyond 9999,
// BC, 24:00:00) and money (64-bit cents, formatted by lc_monetary). Ordinary
// values become the usual Date and Decimal variants; anything else keeps the
// server's text as a String. Any thread.

#include <string>
#include <string_view>

#include "db/ado/Variant.h"

namespace ado::odbc {

class PostgresTextValue {
 public:
  // A date, time or timestamp in the ISO output style ("2024-02-29",
  // "13:14:15.5", "2024-02-29 13:14:15.25+09"): a Date variant, a time of day
  // on the zero date. A time zone offset is dropped: the text is already in
  // the session's zone. Anything else ("infinity", "... BC", "24:00:00") is
  // a String of the text.
  static Variant DateTime(std::string text);

  // The PostgreSQL driver reads a server date with fixed-width patterns and
  // writes the result as text: infinity and years beyond 9999 come out as
  // placeholders ("0000-00-00", "1234-00-00", "9999-12-31 23:59:59",
  // "9999-01-01 00:00:00 BC"). True for such a text: the cell must then be
  // read again as a number, which the driver takes from the server's text
  // (±infinity, or the year), and as a year-month interval.
  static bool IsDriverPlaceholder(std::string_view driverText);
  // The value behind a placeholder: "infinity" / "-infinity", a real
  // 9999-12-31 23:59:59, or a String of the year and month with what the
  // driver lost left as "??" ("12345-06-??"). month 0: not known.
  static Variant FromPlaceholder(std::string driverText, double leadingNumber, int month);

  // A money text such as "$1,234.50", "-$1.50" or "1.234,50 €": an exact
  // Decimal ("1234.50", "-1.50"). A String of the text when the decimal
  // separator cannot be told from the grouping.
  static Variant Money(std::string text);

  // The digits of a money text with its separators and currency symbol
  // taken out, as "-123.45"; empty when the text is not read unambiguously.
  static std::string MoneyDecimal(std::string_view text);
};

}  // namespace ado::odbc
