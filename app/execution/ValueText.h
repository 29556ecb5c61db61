#pragma once
// CValueText: what a field value shows as in the result list, its text and its
// cell mark. NULL is "(NULL)" with mark 1 (drawn grey); a boolean is
// "TRUE(-1)" or "FALSE(0)"; a string is shown unchanged; any other value as
// the variant-to-text conversion of a Japanese desktop writes it (numbers
// without grouping, dates "yyyy/MM/dd H:mm:ss"); binary data as "0x" and hex.
// Plain value type, any thread.

#include <string>

#include "db/ado/Variant.h"

struct CValueText {
  std::string text;
  int mark = 0;  // 0 ordinary cell, 1 NULL

  // The cell text and mark of a value. Never fails.
  static CValueText FromVariant(const ado::Variant& value);
};
