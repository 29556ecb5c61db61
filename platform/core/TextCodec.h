#pragma once
// The one place that decides how text files are encoded on disk.
//
// In memory every text is UTF-8. On disk the program writes cp932 when every
// character fits and the reader gives the bytes back as the same text,
// otherwise UTF-8 with a BOM, so no character is ever lost or changed.
// Reading, a UTF-8 BOM means UTF-8 and bytes that are not valid UTF-8 are
// cp932; bytes valid both ways are judged by their shape (see LooksLikeCp932).
// Invalid bytes never crash anything: they are replaced (U+FFFD when decoding,
// '?' when encoding). Any thread; no Qt.

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel::codec {

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool IsValidUtf8(std::string_view bytes);
// True when every byte is below 0x80: the same text in cp932 and UTF-8.
bool IsAscii(std::string_view bytes);

// cp932 bytes to UTF-8. Sets *lossless to false when an invalid byte sequence
// had to be replaced.
std::string Cp932ToUtf8(std::string_view cp932, bool* lossless = nullptr);

// UTF-8 to cp932. Returns false (and leaves out unchanged) when a character
// cannot be represented in cp932, would read back as a different character
// (WAVE DASH, MINUS SIGN, YEN SIGN, ... share bytes with a look-alike), or the
// input is not valid UTF-8.
bool Utf8ToCp932(std::string_view utf8, std::string& out);

// True when bytes (without a BOM) are better read as cp932 than as UTF-8:
// they are not valid UTF-8, or they are and half-width katakana pairs, which
// look like two-byte UTF-8 characters, outweigh the other multi-byte
// characters (Japanese in UTF-8 is three bytes each). ASCII gives false.
bool LooksLikeCp932(std::string_view bytes);

// Bytes of a file to UTF-8 by the rule above; a UTF-8 BOM is dropped.
std::string DecodeFileText(std::string_view bytes);

// UTF-8 text to the bytes to write: cp932 when it fits and DecodeFileText
// gives it back unchanged, else BOM + UTF-8. DecodeFileText(EncodeFileText(t))
// is t for every valid UTF-8 t.
std::string EncodeFileText(std::string_view utf8);

// Length of text cut to at most limit bytes without splitting a UTF-8
// character; bytes that are not UTF-8 are cut at the limit.
std::size_t Utf8CutLength(std::string_view text, std::size_t limit);

// Every line end (LF, CR LF or a lone CR) becomes CR LF.
std::string ToCrLf(std::string_view text);
// Every CR LF and lone CR becomes LF.
std::string ToLf(std::string_view text);

}  // namespace vantrel::codec
