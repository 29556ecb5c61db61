#include "db/ado/odbc/Utf16Codec.h"

#include <cstdint>

namespace ado::odbc {

static_assert(sizeof(SQLWCHAR) == 2, "unixODBC must use 2-byte SQLWCHAR (UTF-16)");

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendCodePoint(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void AppendUnits(char32_t cp, std::vector<SQLWCHAR>& out) {
  if (cp < 0x10000) {
    out.push_back(static_cast<SQLWCHAR>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<SQLWCHAR>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<SQLWCHAR>(0xDC00 + (cp & 0x3FF)));
  }
}

}  // namespace

std::vector<SQLWCHAR> Utf16Codec::ToUtf16(std::string_view text) {
  std::vector<SQLWCHAR> out;
  out.reserve(text.size() + 1);
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char lead = p[i];
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    // Length and the smallest code point for the lead byte; overlong forms,
    // surrogates and values past U+10FFFF are rejected like stray bytes.
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, cp = lead & 0x07, minimum = 0x10000;
    }
    std::size_t used = 1;
    bool valid = length != 0;
    while (valid && used < length) {
      if (i + used >= n || (p[i + used] & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      cp = (cp << 6) | (p[i + used] & 0x3F);
      ++used;
    }
    if (valid && (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) valid = false;
    if (valid) {
      AppendUnits(cp, out);
      i += length;
    } else {
      // One replacement per maximal broken prefix, then resynchronise.
      out.push_back(static_cast<SQLWCHAR>(kReplacement));
      i += used;
    }
  }
  out.push_back(0);
  return out;
}

void Utf16Codec::AppendUtf8(const SQLWCHAR* units, std::size_t count, std::string& out) {
  // Written through a pointer because this runs for every text cell of every
  // row. Most cells are ASCII: their text is sized exactly, since the string
  // keeps whatever room it was given for as long as the value lives.
  std::size_t ascii = 0;
  while (ascii < count && units[ascii] < 0x80) ++ascii;
  const std::size_t start = out.size();
  if (ascii == count) {
    out.resize(start + count);
    char* p = out.data() + start;
    for (std::size_t i = 0; i < count; ++i) p[i] = static_cast<char>(units[i]);
    return;
  }
  // Past the ASCII start, worst case three bytes per unit (a pair of units
  // gives four).
  out.resize(start + ascii + (count - ascii) * 3);
  char* p = out.data() + start;
  for (std::size_t i = 0; i < ascii; ++i) *p++ = static_cast<char>(units[i]);
  for (std::size_t i = ascii; i < count; ++i) {
    const char32_t unit = units[i];
    if (unit < 0x80) {
      *p++ = static_cast<char>(unit);
      continue;
    }
    char32_t cp = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
        cp = 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00);
        ++i;
      } else {
        cp = kReplacement;
      }
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      cp = kReplacement;
    }
    std::string encoded;
    AppendCodePoint(cp, encoded);
    for (char c : encoded) *p++ = c;
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
}

std::string Utf16Codec::ToUtf8(const SQLWCHAR* units, std::size_t count) {
  std::string out;
  AppendUtf8(units, count, out);
  return out;
}

std::string Utf16Codec::Sanitize(std::string_view text) {
  const auto units = ToUtf16(text);
  return ToUtf8(units.data(), units.size() - 1);
}

}  // namespace ado::odbc
