#include "platform/core/TextCodec.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include <iconv.h>

namespace vantrel::codec {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";  // U+FFFD

// Length of the well-formed UTF-8 sequence at bytes[pos], or 0 when the bytes
// there do not start one (stray continuation, overlong, surrogate, > U+10FFFF,
// truncated).
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t pos) {
  const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byteAt(pos);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // Bounds of the second byte: they exclude overlongs, surrogates and values
  // beyond U+10FFFF in one place (Unicode table 3-7).
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (pos + length > bytes.size()) return 0;
  const unsigned char second = byteAt(pos + 1);
  if (second < low || second > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    const unsigned char next = byteAt(pos + i);
    if (next < 0x80 || next > 0xBF) return 0;
  }
  return length;
}

// Copies bytes, putting replacement in place of every byte that does not
// start a well-formed UTF-8 sequence.
std::string ReplaceInvalidUtf8(std::string_view bytes, std::string_view replacement) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t length = Utf8SequenceLength(bytes, pos);
    if (length == 0) {
      out.append(replacement);
      ++pos;
    } else {
      out.append(bytes.substr(pos, length));
      pos += length;
    }
  }
  return out;
}

// One iconv conversion descriptor per thread and direction: iconv_t may not be
// shared between threads, and opening one per call costs more than the
// conversion of a short text.
class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;

  bool IsOpen() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

  // Converts input; on an invalid or incomplete sequence calls onInvalid with
  // the output so far and the remaining input, which returns the number of
  // input bytes to skip, or 0 to give up (Convert then returns false).
  template <typename OnInvalid>
  bool Convert(std::string_view input, std::string& out, OnInvalid onInvalid) {
    if (!IsOpen()) return false;
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    char* in = const_cast<char*>(input.data());       // iconv's signature is not const-correct
    std::size_t inLeft = input.size();
    char buffer[4096];
    while (inLeft > 0) {
      char* outPtr = buffer;
      std::size_t outLeft = sizeof buffer;
      const std::size_t result = iconv(m_cd, &in, &inLeft, &outPtr, &outLeft);
      out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
      if (result != static_cast<std::size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      const std::size_t skip = onInvalid(out, std::string_view(in, inLeft));
      if (skip == 0) return false;
      in += skip;
      inLeft -= skip;
    }
    return true;
  }

 private:
  iconv_t m_cd;
};

IconvHandle& Cp932Decoder() {
  thread_local IconvHandle handle("UTF-8", "CP932");
  return handle;
}

IconvHandle& Cp932Encoder() {
  thread_local IconvHandle handle("CP932", "UTF-8");
  return handle;
}

}  // namespace

bool IsAscii(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool IsValidUtf8(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t length = Utf8SequenceLength(bytes, pos);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

std::string Cp932ToUtf8(std::string_view cp932, bool* lossless) {
  if (lossless) *lossless = true;
  if (IsAscii(cp932)) return std::string(cp932);
  std::string out;
  out.reserve(cp932.size() * 3 / 2);
  bool clean = true;
  const bool converted = Cp932Decoder().Convert(cp932, out, [&](std::string& sofar, std::string_view) {
    // One byte at a time: a lead byte with a bad trail byte loses only the
    // lead, and the trail byte (often ASCII) is read again on its own.
    clean = false;
    sofar.append(kReplacementUtf8);
    return std::size_t{1};
  });
  if (!converted) {
    // No cp932 converter in this C library: keep what is ASCII rather than
    // fail, so a file still opens.
    clean = false;
    out = ReplaceInvalidUtf8(cp932, kReplacementUtf8);
  }
  if (lossless) *lossless = clean;
  return out;
}

bool Utf8ToCp932(std::string_view utf8, std::string& out) {
  if (IsAscii(utf8)) {
    out.assign(utf8);
    return true;
  }
  std::string encoded;
  encoded.reserve(utf8.size());
  const bool converted = Cp932Encoder().Convert(utf8, encoded, [](std::string&, std::string_view) {
    return std::size_t{0};
  });
  if (!converted) return false;
  // The C library maps several characters onto the bytes of a look-alike
  // (WAVE DASH and FULLWIDTH TILDE both become 81 60, YEN SIGN becomes 5C,
  // MINUS SIGN and FULLWIDTH HYPHEN-MINUS both 81 7C, ...), but reads each byte
  // pair back as one of them only. A text fits cp932 only if it comes back
  // exactly; otherwise the caller writes UTF-8 and nothing changes.
  bool lossless = false;
  if (Cp932ToUtf8(encoded, &lossless) != utf8 || !lossless) return false;
  out = std::move(encoded);
  return true;
}

namespace {
bool IsAsciiLetter(std::string_view bytes, std::size_t pos) {
  if (pos >= bytes.size()) return false;
  const char c = bytes[pos];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
}  // namespace

bool LooksLikeCp932(std::string_view bytes) {
  // A two-byte UTF-8 character of a lead A1..DF and a trail A1..BF is also a
  // pair of half-width katakana, the usual shape of cp932 text that passes as
  // UTF-8 ("ﾃｽ" is "ý"). Beside an ASCII letter it is more likely an accented
  // letter inside a word ("café", "Müller"); every other multi-byte character
  // speaks for UTF-8. The side with more bytes behind it wins; a tie stays UTF-8.
  std::size_t katakanaPairBytes = 0;
  std::size_t otherBytes = 0;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t length = Utf8SequenceLength(bytes, pos);
    if (length == 0) return true;
    if (length == 2) {
      const auto lead = static_cast<unsigned char>(bytes[pos]);
      const auto trail = static_cast<unsigned char>(bytes[pos + 1]);
      const bool insideWord = (pos > 0 && IsAsciiLetter(bytes, pos - 1)) || IsAsciiLetter(bytes, pos + 2);
      if (lead >= 0xA1 && lead <= 0xDF && trail >= 0xA1 && trail <= 0xBF && !insideWord) {
        katakanaPairBytes += length;
      } else {
        otherBytes += length;
      }
    } else if (length > 2) {
      otherBytes += length;
    }
    pos += length;
  }
  return katakanaPairBytes > otherBytes;
}

std::string DecodeFileText(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Bom)) {
    return ReplaceInvalidUtf8(bytes.substr(kUtf8Bom.size()), kReplacementUtf8);
  }
  if (IsAscii(bytes)) return std::string(bytes);
  if (!IsValidUtf8(bytes)) return Cp932ToUtf8(bytes);
  // Valid UTF-8 is read as cp932 only when it looks like cp932 and reads
  // cleanly that way too.
  if (LooksLikeCp932(bytes)) {
    bool lossless = false;
    std::string text = Cp932ToUtf8(bytes, &lossless);
    if (lossless) return text;
  }
  return std::string(bytes);
}

std::string EncodeFileText(std::string_view utf8) {
  std::string text = IsValidUtf8(utf8) ? std::string(utf8) : ReplaceInvalidUtf8(utf8, "?");
  std::string cp932;
  // cp932 bytes that happen to be valid UTF-8 may be read back as UTF-8
  // ("縺　" as "ぁ@"): the reader itself decides whether cp932 is safe.
  if (Utf8ToCp932(text, cp932) && DecodeFileText(cp932) == text) return cp932;
  // A pure-ASCII text always fits above, so a BOM never precedes plain ASCII.
  std::string out;
  out.reserve(kUtf8Bom.size() + text.size());
  out.append(kUtf8Bom);
  out.append(text);
  return out;
}

std::string ToCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out.append("\r\n");
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out.append("\r\n");
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string ToLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::size_t Utf8CutLength(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) {
    return text.size();
  }
  std::size_t cut = limit;
  // A character is at most four bytes, so at most three are dropped.
  for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++back) {
    --cut;
  }
  // Not a character boundary even after three steps: not UTF-8, cut at the limit.
  if ((static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
    cut = limit;
  }
  return cut;
}

}  // namespace vantrel::codec
