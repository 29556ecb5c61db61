#include "kormlib/KormString.h"

#include <utility>
#include <vector>

namespace {

// Bytes of the character that starts at text[i]: a well-formed UTF-8 sequence,
// or 1 for a byte that does not start one.
std::size_t CharacterBytes(const std::string& text, std::size_t i) {
  const unsigned char lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  }
  if (i + length > text.size()) {
    return 1;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
      return 1;
    }
  }
  return length;
}

}  // namespace

CKormString::CKormString(const char* text) : m_text(text != nullptr ? text : "") {}

CKormString::CKormString(std::string text) : m_text(std::move(text)) {}

CKormString& CKormString::operator=(const char* text) {
  m_text = text != nullptr ? text : "";
  return *this;
}

CKormString& CKormString::operator=(const std::string& text) {
  m_text = text;
  return *this;
}

int CKormString::GetTextLength() const {
  int count = 0;
  for (std::size_t i = 0; i < m_text.size(); i += CharacterBytes(m_text, i)) {
    ++count;
  }
  return count;
}

CKormString CKormString::RightText(int count) const {
  if (count <= 0) {
    return CKormString();
  }
  // Character starts from the front: a UTF-8 text cannot be walked backwards
  // reliably when it holds stray bytes.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < m_text.size(); i += CharacterBytes(m_text, i)) {
    starts.push_back(i);
  }
  if (static_cast<std::size_t>(count) >= starts.size()) {
    return *this;
  }
  return CKormString(m_text.substr(starts[starts.size() - static_cast<std::size_t>(count)]));
}
