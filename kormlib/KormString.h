#pragma once
// A UTF-8 text whose lengths and positions count characters, not bytes, so a
// Japanese label can be cut by characters as the callers expect.

#include <string>

class CKormString {
 public:
  CKormString() = default;
  // A null text counts as empty.
  CKormString(const char* text);  // NOLINT: converts like the text it holds
  CKormString(std::string text);  // NOLINT

  CKormString& operator=(const char* text);
  CKormString& operator=(const std::string& text);

  // Number of characters. A byte that does not start a valid UTF-8 character
  // counts as one character, so any bytes give a sensible answer.
  int GetTextLength() const;

  // A new string with the last count characters: empty when count is not
  // positive, the whole text when count is at least the length.
  CKormString RightText(int count) const;

  // The text, zero-terminated; valid until the string changes.
  const char* GetBuffer() const { return m_text.c_str(); }
  const std::string& Text() const { return m_text; }

 private:
  std::string m_text;
};
