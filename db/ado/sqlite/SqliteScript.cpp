#include "db/ado/sqlite/SqliteScript.h"

#include <sqlite3.h>

#include <string>

namespace ado::provider {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The position after a comment that starts at pos, or pos when none does.
size_t SkipComment(std::string_view text, size_t pos) {
  if (text.compare(pos, 2, "--") == 0) {
    const size_t end = text.find('\n', pos);
    return end == std::string_view::npos ? text.size() : end + 1;
  }
  if (text.compare(pos, 2, "/*") == 0) {
    const size_t end = text.find("*/", pos + 2);
    return end == std::string_view::npos ? text.size() : end + 2;
  }
  return pos;
}

}  // namespace

bool OnlyBlanksAndComments(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    if (IsBlank(text[pos]) || text[pos] == ';') {
      ++pos;
      continue;
    }
    const size_t next = SkipComment(text, pos);
    if (next == pos) return false;
    pos = next;
  }
  return true;
}

std::vector<std::string_view> SplitSqliteStatements(std::string_view text) {
  std::vector<std::string_view> statements;
  size_t start = 0;
  size_t pos = 0;
  auto add = [&](size_t end) {
    const std::string_view piece = text.substr(start, end - start);
    if (!OnlyBlanksAndComments(piece)) statements.push_back(piece);
    start = end;
  };
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      const char close = c == '[' ? ']' : c;
      const size_t end = text.find(close, pos + 1);
      // A doubled quote inside is two literals in a row, which comes out the same.
      pos = end == std::string_view::npos ? text.size() : end + 1;
      continue;
    }
    const size_t afterComment = SkipComment(text, pos);
    if (afterComment != pos) {
      pos = afterComment;
      continue;
    }
    ++pos;
    // Only SQLite knows where a trigger's body ends; at top-level semicolons,
    // which are few, it is asked whether the statement is complete.
    if (c == ';' && sqlite3_complete(std::string(text.substr(start, pos - start)).c_str()) != 0) add(pos);
  }
  if (start < text.size()) add(text.size());
  return statements;
}

}  // namespace ado::provider
