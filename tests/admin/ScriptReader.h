#pragma once
// Reads a generated script back: splits it into the statements a server would
// run, splits an insert line's values into the literals the server would see,
// and tells whether a literal stands for a given source value. Used to check
// that the script recreates the tables and rows and does nothing else.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "db/ado/Variant.h"

namespace admin_test {

struct Literal {
  enum Kind { Null, Quoted, Bare } kind = Bare;
  std::string text;  // a quoted literal without its quotes, '' undone
};

// The statements of a script as a Transact-SQL server reads them: split at
// ';' and at the script's separator, an empty line, outside literals, quoted
// names and comments, with comments dropped and empty statements left out. A bracketed name comes out
// in double quotes ("a]b" for [a]]b]), the form SQLite reads for any name.
// Empty with *error set when a literal, name or comment is not closed.
inline std::vector<std::string> ReadStatements(const std::string& script, std::string* error) {
  std::vector<std::string> statements;
  std::string current;
  auto finish = [&] {
    if (current.find_first_not_of(" \t\r\n") != std::string::npos) statements.push_back(current);
    current.clear();
  };
  // Copies a quoted piece that starts at i and ends at close (doubled: one
  // close character inside) as one quoted in out; false when the script ends
  // first.
  auto quoted = [&](std::size_t& i, char close, char out) {
    current += out;
    for (++i; i < script.size(); ++i) {
      if (script[i] == close) {
        if (i + 1 < script.size() && script[i + 1] == close) {
          if (out == close) current += close;
          current += close;
          ++i;
          continue;
        }
        current += out;
        return true;
      }
      if (script[i] == out && out != close) current += out;
      current += script[i];
    }
    return false;
  };
  for (std::size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    bool closed = true;
    if (c == '\'') {
      closed = quoted(i, '\'', '\'');
    } else if (c == '[') {
      closed = quoted(i, ']', '"');
    } else if (c == '"') {
      closed = quoted(i, '"', '"');
    } else if (script.compare(i, 2, "--") == 0) {
      i = script.find('\n', i);
      if (i == std::string::npos) i = script.size();
      current += ' ';
    } else if (script.compare(i, 2, "/*") == 0) {
      // Block comments nest.
      int depth = 0;
      for (; i < script.size(); ++i) {
        if (script.compare(i, 2, "/*") == 0) {
          ++depth;
          ++i;
        } else if (script.compare(i, 2, "*/") == 0) {
          ++i;
          if (--depth == 0) break;
        }
      }
      closed = depth == 0;
      current += ' ';
    } else if (c == ';') {
      finish();
    } else if (script.compare(i, 4, "\r\n\r\n") == 0) {
      finish();
      i += 3;
    } else {
      current += c;
    }
    if (!closed) {
      *error = "not closed at " + std::to_string(i) + " in " + current;
      return {};
    }
  }
  finish();
  return statements;
}

// The values of "INSERT INTO T VALUES(...)"; empty with *error set when the
// line is not one.
inline std::vector<Literal> ReadInsertValues(const std::string& line, std::string* error) {
  std::vector<Literal> values;
  const std::size_t open = line.find(" VALUES(");
  if (line.rfind("INSERT INTO ", 0) != 0 || open == std::string::npos || line.back() != ')') {
    *error = "not an insert line: " + line;
    return values;
  }
  const std::string list = line.substr(open + 8, line.size() - open - 9);
  std::size_t i = 0;
  while (i < list.size()) {
    if (list.compare(i, 6, " NULL ") == 0) {
      values.push_back({Literal::Null, ""});
      i += 6;
    } else if (list[i] == '\'') {
      Literal literal{Literal::Quoted, ""};
      ++i;
      for (;;) {
        if (i >= list.size()) {
          *error = "unterminated literal: " + line;
          return {};
        }
        if (list[i] == '\'') {
          if (i + 1 < list.size() && list[i + 1] == '\'') {
            literal.text += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        literal.text += list[i++];
      }
      values.push_back(literal);
    } else {
      const std::size_t end = list.find(", ", i);
      values.push_back({Literal::Bare, list.substr(i, end == std::string::npos ? std::string::npos : end - i)});
      i = end == std::string::npos ? list.size() : end;
    }
    if (i < list.size()) {
      if (list.compare(i, 2, ", ") != 0) {
        *error = "no separator at " + std::to_string(i) + ": " + line;
        return {};
      }
      i += 2;
    }
  }
  return values;
}

// An exact decimal text without the zeros that do not change its value.
inline std::string NormalDecimal(std::string text) {
  bool negative = !text.empty() && text[0] == '-';
  if (negative || (!text.empty() && text[0] == '+')) text.erase(0, 1);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  while (text.size() > 1 && text[0] == '0' && text[1] != '.') text.erase(0, 1);
  if (text == "0") negative = false;
  return (negative ? "-" : "") + text;
}

inline std::string HexBytes(const std::string& text) {
  std::string bytes;
  for (std::size_t i = 2; i + 1 < text.size(); i += 2) {
    bytes += static_cast<char>(std::strtol(text.substr(i, 2).c_str(), nullptr, 16));
  }
  return bytes;
}

inline std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Empty when literal stands for source, else what differs.
inline std::string Compare(const ado::Variant& source, const Literal& literal) {
  using ado::VariantKind;
  auto differs = [&] { return "source " + source.ToString() + " read back from " + literal.text; };
  const bool bare = literal.kind == Literal::Bare;
  const bool quoted = literal.kind == Literal::Quoted;
  switch (source.Kind()) {
    case VariantKind::Null:
      return literal.kind == Literal::Null ? "" : differs();
    case VariantKind::I2:
    case VariantKind::I4:
    case VariantKind::UI1:
    case VariantKind::UI4:
    case VariantKind::I8:
      return bare && std::strtoll(literal.text.c_str(), nullptr, 10) == source.AsInt64() ? "" : differs();
    case VariantKind::UI8:
      return bare && literal.text == source.ToString() ? "" : differs();
    case VariantKind::R8:
      return bare && std::strtod(literal.text.c_str(), nullptr) == source.AsDouble() ? "" : differs();
    case VariantKind::R4:
      return bare && std::strtof(literal.text.c_str(), nullptr) == static_cast<float>(source.AsDouble()) ? ""
                                                                                                   : differs();
    case VariantKind::Bool:
      return bare && literal.text == (source.AsBool() ? "1" : "0") ? "" : differs();
    case VariantKind::String:
      return quoted && literal.text == source.Text() ? "" : differs();
    case VariantKind::Binary:
      return bare && literal.text.rfind("0x", 0) == 0 && HexBytes(literal.text) == source.Text() ? "" : differs();
    case VariantKind::Decimal:
    case VariantKind::Currency:
      return bare && NormalDecimal(literal.text) == NormalDecimal(source.ToString()) ? "" : differs();
    case VariantKind::Guid: {
      std::string guid = source.Text();
      if (guid.size() > 2 && guid.front() == '{') guid = guid.substr(1, guid.size() - 2);
      return quoted && Upper(literal.text) == Upper(guid) ? "" : differs();
    }
    case VariantKind::Date: {
      if (!quoted) return differs();
      ado::DateTime read;
      char fraction[16] = "";
      const int fields = std::sscanf(literal.text.c_str(), "%d-%d-%dT%d:%d:%d.%9[0-9]", &read.year, &read.month,
                                     &read.day, &read.hour, &read.minute, &read.second, fraction);
      if (fields < 6) return differs();
      std::string digits = fraction;
      digits.resize(9, '0');
      read.nanosecond = std::atoi(digits.c_str());
      const ado::DateTime& d = source.Date();
      return read.year == d.year && read.month == d.month && read.day == d.day && read.hour == d.hour &&
                     read.minute == d.minute && read.second == d.second && read.nanosecond == d.nanosecond
                 ? ""
                 : differs();
    }
    default:
      return "unexpected source kind: " + source.ToString();
  }
}

}  // namespace admin_test
