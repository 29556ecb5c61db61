#include "db/ado/odbc/PgStatementScan.h"

#include <cstddef>

namespace ado::odbc {

namespace {

enum class TokenKind { Word, Semicolon, Other, Unclosed, End };

struct Token {
  TokenKind kind;
  std::string_view text;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Bytes of a UTF-8 sequence count as letters, as the server counts them.
bool IsLetter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u >= 0x80;
}

bool IsWordChar(char c) { return IsLetter(c) || IsDigit(c) || c == '$'; }

bool EqualsNoCase(std::string_view word, std::string_view lower) {
  if (word.size() != lower.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lower[i]) return false;
  }
  return true;
}

// Hands out the tokens of a PostgreSQL text one by one, over blanks and
// comments. Literals, quoted names and parameters are Other: only bare words
// can be keywords.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : m_text(text) {}

  Token Next() {
    if (!SkipBlanksAndComments()) return {TokenKind::Unclosed, {}};
    if (m_pos >= m_text.size()) return {TokenKind::End, {}};
    const size_t start = m_pos;
    const char c = m_text[m_pos];
    if (c == ';') {
      ++m_pos;
      return {TokenKind::Semicolon, m_text.substr(start, 1)};
    }
    if (c == '\'' || c == '"') return Quoted(start, c, false);
    if (c == '$') return Dollar(start);
    if (IsLetter(c)) {
      while (m_pos < m_text.size() && IsWordChar(m_text[m_pos])) ++m_pos;
      const std::string_view word = m_text.substr(start, m_pos - start);
      // E'...': the one literal form in which a backslash escapes a quote.
      if (EqualsNoCase(word, "e") && m_pos < m_text.size() && m_text[m_pos] == '\'') return Quoted(m_pos, '\'', true);
      return {TokenKind::Word, word};
    }
    if (IsDigit(c)) {
      while (m_pos < m_text.size() && (IsWordChar(m_text[m_pos]) || m_text[m_pos] == '.')) ++m_pos;
      return {TokenKind::Other, m_text.substr(start, m_pos - start)};
    }
    ++m_pos;
    return {TokenKind::Other, m_text.substr(start, 1)};
  }

 private:
  bool StartsAt(size_t pos, std::string_view part) const { return m_text.substr(pos, part.size()) == part; }

  // False on a block comment that never closes.
  bool SkipBlanksAndComments() {
    while (m_pos < m_text.size()) {
      if (IsBlank(m_text[m_pos])) {
        ++m_pos;
      } else if (StartsAt(m_pos, "--")) {
        const size_t end = m_text.find('\n', m_pos);
        m_pos = end == std::string_view::npos ? m_text.size() : end + 1;
      } else if (StartsAt(m_pos, "/*")) {
        // Block comments nest on PostgreSQL.
        int depth = 1;
        size_t pos = m_pos + 2;
        while (pos < m_text.size() && depth > 0) {
          if (StartsAt(pos, "/*")) {
            ++depth;
            pos += 2;
          } else if (StartsAt(pos, "*/")) {
            --depth;
            pos += 2;
          } else {
            ++pos;
          }
        }
        if (depth > 0) return false;
        m_pos = pos;
      } else {
        break;
      }
    }
    return true;
  }

  // A literal or quoted name whose quote at open is doubled inside it.
  Token Quoted(size_t open, char quote, bool backslashEscapes) {
    size_t pos = open + 1;
    while (pos < m_text.size()) {
      const char c = m_text[pos];
      if (backslashEscapes && c == '\\') {
        pos += 2;
      } else if (c != quote) {
        ++pos;
      } else if (pos + 1 < m_text.size() && m_text[pos + 1] == quote) {
        pos += 2;
      } else {
        const size_t start = m_pos;
        m_pos = pos + 1;
        return {TokenKind::Other, m_text.substr(start, m_pos - start)};
      }
    }
    return {TokenKind::Unclosed, {}};
  }

  // $1 (a parameter), $$...$$ or $tag$...$tag$ (a literal), or a lone '$'.
  Token Dollar(size_t start) {
    size_t pos = start + 1;
    if (pos < m_text.size() && IsDigit(m_text[pos])) {
      while (pos < m_text.size() && IsDigit(m_text[pos])) ++pos;
      m_pos = pos;
      return {TokenKind::Other, m_text.substr(start, pos - start)};
    }
    if (pos < m_text.size() && IsLetter(m_text[pos])) {
      while (pos < m_text.size() && (IsLetter(m_text[pos]) || IsDigit(m_text[pos]))) ++pos;
    }
    if (pos >= m_text.size() || m_text[pos] != '$') {
      m_pos = start + 1;
      return {TokenKind::Other, m_text.substr(start, 1)};
    }
    const std::string_view tag = m_text.substr(start, pos + 1 - start);
    const size_t close = m_text.find(tag, pos + 1);
    if (close == std::string_view::npos) return {TokenKind::Unclosed, {}};
    m_pos = close + tag.size();
    return {TokenKind::Other, m_text.substr(start, m_pos - start)};
  }

  std::string_view m_text;
  size_t m_pos = 0;
};

// Words of a query that writes: a data-modifying WITH, or SELECT ... INTO,
// which creates a table. SELECT ... FOR UPDATE counts too; the driver reads
// such a query whole anyway.
bool Writes(std::string_view word) {
  for (std::string_view keyword : {"insert", "update", "delete", "merge", "into"}) {
    if (EqualsNoCase(word, keyword)) return true;
  }
  return false;
}

}  // namespace

bool PgQueryMayStream(std::string_view text) {
  Scanner scanner(text);
  const Token first = scanner.Next();
  if (first.kind != TokenKind::Word || (!EqualsNoCase(first.text, "select") && !EqualsNoCase(first.text, "with"))) {
    return false;
  }
  bool ended = false;
  for (;;) {
    const Token token = scanner.Next();
    if (token.kind == TokenKind::End) return true;
    if (token.kind == TokenKind::Unclosed || ended) return false;
    if (token.kind == TokenKind::Semicolon) {
      ended = true;
    } else if (token.kind == TokenKind::Word && Writes(token.text)) {
      return false;
    }
  }
}

}  // namespace ado::odbc
