/*
 * Splits a connection string into attribute spans and uses them two ways: HasPasswordAttribute
 * asks whether any span has a PWD or Password key, and WithoutPasswordAttributes copies the text
 * between password spans and skips each span whole. Both rely on the spans coming in text order
 * without overlap, since each scan starts where the one before it stopped.
 */
#include "app/connection/PasswordAttributes.h"

#include <vector>

namespace vantrel::connection {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Blanks are trimmed and only ASCII A-Z are lowered before comparing with the lowercase names, so
// " PwD " matches "pwd".
bool IsPasswordKey(std::string_view key) {
  while (!key.empty() && IsBlank(key.front())) key.remove_prefix(1);
  while (!key.empty() && IsBlank(key.back())) key.remove_suffix(1);
  auto equalsNoCase = [key](std::string_view name) {
    if (key.size() != name.size()) return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
      const char c = key[i] >= 'A' && key[i] <= 'Z' ? static_cast<char>(key[i] - 'A' + 'a') : key[i];
      if (c != name[i]) return false;
    }
    return true;
  };
  return equalsNoCase("pwd") || equalsNoCase("password");
}

// Where one attribute stands in the text: [begin, end) covers its key, its
// value, the pieces that continue the value and the ';' after them.
struct Span {
  std::size_t begin;
  std::size_t end;
  bool password;
};

// A span begins before the key's leading blanks, so removing it drops them too; a ';' where a key
// would begin is skipped as an empty attribute.
std::vector<Span> Attributes(std::string_view text) {
  std::vector<Span> spans;
  const std::size_t n = text.size();
  std::size_t pos = 0;
  while (pos < n) {
    const std::size_t rawStart = pos;
    std::size_t start = pos;
    while (start < n && IsBlank(text[start])) ++start;
    if (start >= n) break;
    if (text[start] == ';') {
      pos = start + 1;
      continue;
    }
    std::size_t equals = start;
    while (equals < n && text[equals] != '=' && text[equals] != ';') ++equals;
    // E.g. "Pwd=a;b;Server=h": "b;" has no '=', so the password span grows to "Pwd=a;b;". With no
    // span before it, such a piece joins none and stays in the output.
    if (equals >= n || text[equals] == ';') {
      // No '=': the rest of the value before it, which held a ';'.
      pos = equals < n ? equals + 1 : n;
      if (!spans.empty()) spans.back().end = pos;
      continue;
    }
    Span span{rawStart, n, IsPasswordKey(text.substr(start, equals - start))};
    pos = equals + 1;
    while (pos < n && IsBlank(text[pos])) ++pos;
    // A quoted or braced value runs to its closing mark, where a doubled mark stands for one
    // literal mark; e.g. "{a}}b;c}" is one value, and an unclosed one runs to the end.
    if (pos < n && (text[pos] == '{' || text[pos] == '"' || text[pos] == '\'')) {
      const char close = text[pos] == '{' ? '}' : text[pos];
      ++pos;
      while (pos < n) {
        if (text[pos] == close) {
          if (pos + 1 < n && text[pos + 1] == close) {
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        ++pos;
      }
    }
    // Anything after the value up to the next ';' still belongs to this attribute.
    const std::size_t next = text.find(';', pos);
    pos = next == std::string_view::npos ? n : next + 1;
    span.end = pos;
    spans.push_back(span);
  }
  return spans;
}

}  // namespace

bool HasPasswordAttribute(std::string_view text) {
  for (const Span& span : Attributes(text)) {
    if (span.password) return true;
  }
  return false;
}

std::string WithoutPasswordAttributes(std::string_view text) {
  std::string kept;
  std::size_t from = 0;
  for (const Span& span : Attributes(text)) {
    if (!span.password) continue;
    kept.append(text.substr(from, span.begin - from));
    from = span.end;
  }
  kept.append(text.substr(from));
  return kept;
}

}  // namespace vantrel::connection
