#pragma once
// UTF-8 <-> UTF-16 for the wide ODBC calls: the one place where text changes
// form between the layer (UTF-8) and the driver manager (SQLWCHAR, UTF-16).
// Broken input never fails and never crashes: each invalid UTF-8 sequence or
// lone surrogate becomes U+FFFD. NUL characters are ordinary characters.

#include <sql.h>
#include <sqlext.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ado::odbc {

class Utf16Codec {
 public:
  // UTF-16 code units of text followed by one terminating NUL (the unit count
  // without it is size() - 1). Any thread.
  static std::vector<SQLWCHAR> ToUtf16(std::string_view text);
  // Appends the UTF-8 form of units[0, count) to out. Any thread.
  static void AppendUtf8(const SQLWCHAR* units, std::size_t count, std::string& out);
  static std::string ToUtf8(const SQLWCHAR* units, std::size_t count);
  // text with every broken UTF-8 sequence replaced by U+FFFD. Any thread.
  static std::string Sanitize(std::string_view text);
};

}  // namespace ado::odbc
