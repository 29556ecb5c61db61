/*
 * Quotes names by enclosing them and doubling every closing character inside, so the text cannot
 * end the quote early.
 */
#include "db/SqlNames.h"

namespace sqlnames {

namespace {

std::string Enclose(std::string_view name, char open, char close) {
  std::string quoted;
  quoted.reserve(name.size() + 2);
  quoted += open;
  for (const char c : name) {
    // Only the closing character is doubled: a]b in brackets becomes [a]]b], while an opening [
    // stays single.
    if (c == close) quoted += close;
    quoted += c;
  }
  quoted += close;
  return quoted;
}

}  // namespace

std::string QuoteIdentifier(std::string_view name, QuoteStyle style, char driverQuote) {
  return style == QuoteStyle::Brackets ? Enclose(name, '[', ']') : Enclose(name, driverQuote, driverQuote);
}

std::string QuoteIdentifier(std::string_view name, QuoteStyle style) { return QuoteIdentifier(name, style, '"'); }

std::string QuoteLiteral(std::string_view name) { return Enclose(name, '\'', '\''); }

}  // namespace sqlnames
