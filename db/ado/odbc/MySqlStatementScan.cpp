#include "db/ado/odbc/MySqlStatementScan.h"

#include "db/ado/AsciiCase.h"

namespace ado::odbc {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         (static_cast<unsigned char>(c) & 0x80) != 0;
}

// The position after a comment that starts at pos, or pos when none does.
// "--" starts a comment only before a blank or control character.
size_t SkipComment(std::string_view text, size_t pos) {
  const bool dashes = text.compare(pos, 2, "--") == 0 &&
                      (pos + 2 == text.size() || static_cast<unsigned char>(text[pos + 2]) <= ' ');
  if (dashes || text[pos] == '#') {
    const size_t end = text.find('\n', pos);
    return end == std::string_view::npos ? text.size() : end + 1;
  }
  if (text.compare(pos, 2, "/*") == 0) {
    const size_t end = text.find("*/", pos + 2);
    return end == std::string_view::npos ? text.size() : end + 2;
  }
  return pos;
}

// The position after the quoted literal or name that starts at pos.
size_t SkipQuoted(std::string_view text, size_t pos) {
  const char quote = text[pos];
  for (size_t i = pos + 1; i < text.size(); ++i) {
    if (text[i] == '\\' && quote != '`') {
      ++i;
    } else if (text[i] == quote) {
      // A doubled quote is two literals in a row, which comes out the same.
      return i + 1;
    }
  }
  return text.size();
}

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

}  // namespace

std::vector<std::string_view> SplitMySqlStatements(std::string_view text) {
  std::vector<std::string_view> statements;
  size_t start = 0;
  size_t pos = 0;
  // The statement's words so far: its first and second, and the open
  // BEGIN and CASE blocks of a body.
  int words = 0;
  bool hasBody = false;
  int depth = 0;
  bool afterEnd = false;  // the last word was END: a CASE now closes, not opens
  bool endCounted = false;  // and it closed a counted block
  std::string_view first;
  auto add = [&](size_t end) {
    const std::string_view piece = text.substr(start, end - start);
    if (!OnlyBlanksAndComments(piece)) statements.push_back(piece);
    start = end;
    words = 0;
    hasBody = false;
    depth = 0;
    afterEnd = false;
  };
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '\'' || c == '"' || c == '`') {
      pos = SkipQuoted(text, pos);
      afterEnd = false;
      continue;
    }
    const size_t afterComment = SkipComment(text, pos);
    if (afterComment != pos) {
      pos = afterComment;
      continue;
    }
    if (IsWordChar(c)) {
      size_t end = pos;
      while (end < text.size() && IsWordChar(text[end])) ++end;
      const std::string_view word = text.substr(pos, end - pos);
      pos = end;
      ++words;
      if (words == 1) {
        first = word;
        hasBody = EqualsIgnoreCase(word, "CREATE");
      } else if (words == 2 && EqualsIgnoreCase(first, "BEGIN") && EqualsIgnoreCase(word, "NOT")) {
        // BEGIN NOT ATOMIC: a block of its own, not the start of a transaction.
        hasBody = true;
        ++depth;
      }
      if (!hasBody) continue;
      if (afterEnd) {
        afterEnd = false;
        // END CASE closes the CASE that END already did; END IF, END WHILE,
        // ... close what was never counted.
        if (EqualsIgnoreCase(word, "CASE")) continue;
        if (EqualsIgnoreCase(word, "IF") || EqualsIgnoreCase(word, "WHILE") || EqualsIgnoreCase(word, "LOOP") ||
            EqualsIgnoreCase(word, "REPEAT") || EqualsIgnoreCase(word, "FOR")) {
          if (endCounted) ++depth;
          continue;
        }
      }
      if (EqualsIgnoreCase(word, "BEGIN") || EqualsIgnoreCase(word, "CASE")) {
        ++depth;
      } else if (EqualsIgnoreCase(word, "END")) {
        endCounted = depth > 0;
        if (endCounted) --depth;
        afterEnd = true;
      }
      continue;
    }
    if (!IsBlank(c)) afterEnd = false;
    ++pos;
    if (c == ';' && depth == 0) add(pos);
  }
  if (start < text.size()) add(text.size());
  return statements;
}

}  // namespace ado::odbc
