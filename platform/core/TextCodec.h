#pragma once
// The one place that decides how text files are encoded on disk.
//
// In memory every text is UTF-8. On disk the program writes cp932 when every
// character fits, otherwise UTF-8 with a BOM, so no character is ever lost.
// Reading, a UTF-8 BOM or bytes that are valid UTF-8 with non-ASCII content
// mean UTF-8; anything else is cp932. Invalid bytes never crash anything: they
// are replaced (U+FFFD when decoding, '?' when encoding). Any thread; no Qt.

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel::codec {

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool IsValidUtf8(std::string_view bytes);

// cp932 bytes to UTF-8. Sets *lossless to false when an invalid byte sequence
// had to be replaced.
std::string Cp932ToUtf8(std::string_view cp932, bool* lossless = nullptr);

// UTF-8 to cp932. Returns false (and leaves out unchanged) when a character
// cannot be represented in cp932, would read back as a different character
// (WAVE DASH, MINUS SIGN, YEN SIGN, ... share bytes with a look-alike), or the
// input is not valid UTF-8.
bool Utf8ToCp932(std::string_view utf8, std::string& out);

// Bytes of a file to UTF-8 by the rule above; a UTF-8 BOM is dropped.
std::string DecodeFileText(std::string_view bytes);

// UTF-8 text to the bytes to write: cp932 when it fits, else BOM + UTF-8.
std::string EncodeFileText(std::string_view utf8);

// Length of text cut to at most limit bytes without splitting a UTF-8
// character; bytes that are not UTF-8 are cut at the limit.
std::size_t Utf8CutLength(std::string_view text, std::size_t limit);

// Every line end (LF, CR LF or a lone CR) becomes CR LF.
std::string ToCrLf(std::string_view text);
// Every CR LF and lone CR becomes LF.
std::string ToLf(std::string_view text);

}  // namespace vantrel::codec
