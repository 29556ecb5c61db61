// Generated texts and bytes through the file codec: what the writer writes
// reads back unchanged, files of other programs read as their encoding, and
// arbitrary bytes never break the reader. Fixed seeds keep runs repeatable.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/TextCodec.h"

namespace vantrel::codec {
namespace {

const std::string kBom = "\xEF\xBB\xBF";

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

struct Range {
  char32_t first;
  char32_t last;
};

// Characters of Japanese and mixed text, with the ones that need care: the
// look-alikes cp932 cannot keep apart, characters outside cp932, and Latin
// letters whose UTF-8 bytes are also half-width katakana.
const Range kJapanese[] = {
    {0x3041, 0x3096},  // hiragana
    {0x30A1, 0x30FA},  // katakana
    {0x3000, 0x3015},  // ideographic space and punctuation
    {0x4E00, 0x9FA0},  // kanji, most of them outside cp932
    {0xFF61, 0xFF9F},  // half-width katakana
    {0xFF01, 0xFF5E},  // full-width forms
};
const Range kOther[] = {
    {0x20, 0x7E},      // ASCII
    {0x0D, 0x0D},      // CR
    {0x0A, 0x0A},      // LF
    {0xA0, 0xFF},      // Latin-1
    {0x0391, 0x03C9},  // Greek, partly in cp932
    {0x0410, 0x044F},  // Cyrillic, in cp932
    {0x301C, 0x301C},  // WAVE DASH
    {0x2212, 0x2212},  // MINUS SIGN
    {0x2460, 0x2473},  // circled digits
    {0x20BB7, 0x20BB7},
    {0x1F600, 0x1F64F},
    {0xFEFF, 0xFEFF},  // a BOM inside the text
};

// Draws one character from a table of ranges.
template <std::size_t N>
char32_t Pick(std::mt19937& random, const Range (&ranges)[N]) {
  const Range& range = ranges[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
  return std::uniform_int_distribution<char32_t>(range.first, range.last)(random);
}

// A cp932 character from the given lead byte range as UTF-8, or empty when
// the pair is unassigned.
std::string Cp932Character(std::mt19937& random, int leadFirst, int leadLast) {
  const int lead = std::uniform_int_distribution<int>(leadFirst, leadLast)(random);
  int trail = std::uniform_int_distribution<int>(0x40, 0xFB)(random);
  if (trail >= 0x7F) ++trail;  // 7F is never a trail byte
  const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
  bool lossless = false;
  std::string text = Cp932ToUtf8(bytes, &lossless);
  return lossless ? text : std::string();
}

std::string JapaneseOrMixedText(std::mt19937& random) {
  std::string text;
  // Short texts often: the ambiguous byte shapes rarely survive a long text.
  const bool isShort = std::uniform_int_distribution<int>(0, 1)(random) != 0;
  const int length = std::uniform_int_distribution<int>(0, isShort ? 3 : 12)(random);
  for (int i = 0; i < length; ++i) {
    switch (std::uniform_int_distribution<int>(0, 3)(random)) {
      case 0: AppendUtf8(text, Pick(random, kJapanese)); break;
      case 1: AppendUtf8(text, Pick(random, kOther)); break;
      // Any cp932 character, and often one whose lead byte E0..EF may start
      // a three-byte UTF-8 sequence, the shape that fooled the reader.
      case 2: text += Cp932Character(random, 0x81, 0xFC); break;
      default: text += Cp932Character(random, 0xE0, 0xEA); break;
    }
  }
  return text;
}

TEST(TextCodecPropertyTest, WrittenTextReadsBackUnchanged) {
  std::mt19937 random(20261217);
  int cp932ValidAsUtf8 = 0;
  for (int i = 0; i < 4000; ++i) {
    const std::string text = JapaneseOrMixedText(random);
    const std::string bytes = EncodeFileText(text);
    ASSERT_EQ(DecodeFileText(bytes), text) << "case " << i;
    std::string cp932;
    if (Utf8ToCp932(text, cp932) && !IsAscii(cp932) && IsValidUtf8(cp932)) ++cp932ValidAsUtf8;
  }
  // The generator must reach the texts whose cp932 bytes also pass as UTF-8.
  EXPECT_GT(cp932ValidAsUtf8, 20);
}

const char kAsciiBesideKatakana[] = " 0123456789=,.;:()'\"*-+/_\r\n";

// A file of another program: half-width katakana (the common case of cp932
// bytes that are valid UTF-8) and ASCII, written as cp932 without a marker.
TEST(TextCodecPropertyTest, ForeignCp932KatakanaReadsAsCp932) {
  std::mt19937 random(932);
  int validUtf8 = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    const int length = std::uniform_int_distribution<int>(1, 6)(random);
    for (int j = 0; j < length; ++j) {
      const bool katakana = std::uniform_int_distribution<int>(0, 3)(random) != 0;
      // Katakana words stand between spaces, digits and signs, not glued to Latin letters.
      const char32_t ascii = kAsciiBesideKatakana[std::uniform_int_distribution<std::size_t>(
          0, std::size(kAsciiBesideKatakana) - 2)(random)];
      AppendUtf8(text, katakana ? std::uniform_int_distribution<char32_t>(0xFF61, 0xFF9F)(random) : ascii);
    }
    std::string bytes;
    ASSERT_TRUE(Utf8ToCp932(text, bytes));
    if (IsValidUtf8(bytes) && !IsAscii(bytes)) ++validUtf8;
    ASSERT_EQ(DecodeFileText(bytes), text) << "case " << i;
  }
  EXPECT_GT(validUtf8, 100);
}

// A UTF-8 file without a BOM holding Japanese text (three-byte characters,
// possibly a few Latin letters) reads as UTF-8 even where its bytes are also
// valid cp932.
TEST(TextCodecPropertyTest, ForeignUtf8JapaneseReadsAsUtf8) {
  std::mt19937 random(8);
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    const int length = std::uniform_int_distribution<int>(1, 12)(random);
    int latin = 0;
    int japanese = 0;
    for (int j = 0; j < length; ++j) {
      switch (std::uniform_int_distribution<int>(0, 5)(random)) {
        case 0: AppendUtf8(text, std::uniform_int_distribution<char32_t>(0x20, 0x7E)(random)); break;
        case 1:
          if (latin < japanese) {  // Latin letters stay the minority, as in Japanese text
            AppendUtf8(text, std::uniform_int_distribution<char32_t>(0xC0, 0xFF)(random));
            ++latin;
          }
          break;
        default:
          AppendUtf8(text, Pick(random, kJapanese));
          ++japanese;
          break;
      }
    }
    ASSERT_EQ(DecodeFileText(text), text) << "case " << i;
  }
}

// A UTF-8 file without a BOM holding Latin words with accented letters reads
// as UTF-8, although each accented letter is also a pair of half-width katakana.
TEST(TextCodecPropertyTest, ForeignUtf8LatinWordsReadAsUtf8) {
  std::mt19937 random(1252);
  for (int i = 0; i < 2000; ++i) {
    std::string text;
    const int words = std::uniform_int_distribution<int>(1, 4)(random);
    for (int w = 0; w < words; ++w) {
      if (w > 0) text += ' ';
      const int length = std::uniform_int_distribution<int>(2, 8)(random);
      const int accented = std::uniform_int_distribution<int>(0, length - 1)(random);
      for (int j = 0; j < length; ++j) {
        AppendUtf8(text, j == accented ? std::uniform_int_distribution<char32_t>(0xC0, 0xFF)(random)
                                       : std::uniform_int_distribution<char32_t>('a', 'z')(random));
      }
    }
    ASSERT_EQ(DecodeFileText(text), text) << "case " << i;
  }
}

// Arbitrary bytes, biased toward the bytes that matter (lead and trail bytes
// of both encodings, a BOM, line ends): the reader gives valid UTF-8, and that
// text survives a write and a read.
TEST(TextCodecPropertyTest, ArbitraryBytesNeverBreakTheReader) {
  std::mt19937 random(0xF022);
  const unsigned char interesting[] = {0x00, 0x0A, 0x0D, 0x40, 0x5C, 0x7E, 0x7F, 0x80, 0x81, 0x9F, 0xA0, 0xA1,
                                       0xBF, 0xC2, 0xDF, 0xE0, 0xE3, 0xED, 0xEF, 0xF0, 0xF4, 0xFC, 0xFD, 0xFF};
  for (int i = 0; i < 4000; ++i) {
    std::string bytes;
    if (i % 5 == 0) bytes = kBom;
    const int length = std::uniform_int_distribution<int>(0, 24)(random);
    for (int j = 0; j < length; ++j) {
      const bool pickInteresting = std::uniform_int_distribution<int>(0, 1)(random) != 0;
      const unsigned char byte =
          pickInteresting ? interesting[std::uniform_int_distribution<std::size_t>(0, std::size(interesting) - 1)(random)]
                          : static_cast<unsigned char>(std::uniform_int_distribution<int>(0, 255)(random));
      bytes += static_cast<char>(byte);
    }
    const std::string text = DecodeFileText(bytes);
    ASSERT_TRUE(IsValidUtf8(text)) << "case " << i;
    ASSERT_EQ(DecodeFileText(EncodeFileText(text)), text) << "case " << i;
  }
}

}  // namespace
}  // namespace vantrel::codec
