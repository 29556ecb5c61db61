#include "platform/core/TextCodec.h"

#include <string>

#include <gtest/gtest.h>

namespace vantrel::codec {
namespace {

const std::string kBom = "\xEF\xBB\xBF";
const std::string kReplacement = "\xEF\xBF\xBD";

TEST(TextCodecTest, IsValidUtf8) {
  struct Case {
    const char* name;
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"empty", "", true},
      {"ascii", "select 1\r\n", true},
      {"japanese", "日本語", true},
      {"four-byte", "𠮷😀", true},
      {"last code point", "\xF4\x8F\xBF\xBF", true},
      {"stray continuation", "a\x80", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three-byte", "\xE0\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
      {"truncated", "\xE3\x81", false},
      {"cp932 text", "\x93\xFA\x96\x7B", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.name;
}

TEST(TextCodecTest, KnownCp932Bytes) {
  struct Case {
    std::string utf8;
    std::string cp932;
  };
  const Case cases[] = {
      {"ﾊﾞｰｼﾞｮﾝ", "\xCA\xDE\xB0\xBC\xDE\xAE\xDD"},
      {"日本", "\x93\xFA\x96\x7B"},
      {"～", "\x81\x60"},  // FULLWIDTH TILDE
      {"－", "\x81\x7C"},  // FULLWIDTH HYPHEN-MINUS
      {"①髙", "\x87\x40\xFB\xFC"},
      {"a\\b~c\r\n", "a\\b~c\r\n"},
  };
  for (const Case& c : cases) {
    std::string encoded;
    ASSERT_TRUE(Utf8ToCp932(c.utf8, encoded)) << c.utf8;
    EXPECT_EQ(encoded, c.cp932) << c.utf8;
    bool lossless = false;
    EXPECT_EQ(Cp932ToUtf8(c.cp932, &lossless), c.utf8);
    EXPECT_TRUE(lossless) << c.utf8;
  }
}

// Characters that the C library would squeeze onto a look-alike's bytes must
// not count as representable: the text would come back changed.
TEST(TextCodecTest, Utf8ToCp932RefusesWhatWouldNotComeBack) {
  const char* cases[] = {
      "〜",        // WAVE DASH, read back as FULLWIDTH TILDE
      "−",        // MINUS SIGN, read back as FULLWIDTH HYPHEN-MINUS
      "—",        // EM DASH, read back as HORIZONTAL BAR
      "‖",        // DOUBLE VERTICAL LINE
      "¥",        // YEN SIGN, written as a backslash
      "¢", "¬",   // read back as their fullwidth forms
      "𠮷", "😀",  // not in cp932 at all
  };
  for (const char* text : cases) {
    std::string out = "unchanged";
    EXPECT_FALSE(Utf8ToCp932(std::string("abc") + text, out)) << text;
    EXPECT_EQ(out, "unchanged") << text;
  }
  std::string out = "unchanged";
  EXPECT_FALSE(Utf8ToCp932("a\xC0\xAF", out));
  EXPECT_EQ(out, "unchanged");
}

TEST(TextCodecTest, InvalidCp932IsReplacedAndDecodingContinues) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"lead byte at the end", "ab\x81", "ab" + kReplacement},
      {"lead byte before ASCII", "\x81 x", kReplacement + " x"},
      {"unassigned single bytes", "\x80\xA0\xFD\xFF", kReplacement + kReplacement + kReplacement + kReplacement},
      {"valid text after damage", "\xFF\x93\xFA\x96\x7B", kReplacement + "日本"},
  };
  for (const Case& c : cases) {
    bool lossless = true;
    EXPECT_EQ(Cp932ToUtf8(c.bytes, &lossless), c.expected) << c.name;
    EXPECT_FALSE(lossless) << c.name;
  }
}

// What goes into a file comes back out unchanged, whichever form was chosen.
TEST(TextCodecTest, FileTextRoundTrip) {
  struct Case {
    const char* name;
    std::string text;
    bool asCp932;
  };
  const Case cases[] = {
      {"empty", "", true},
      {"ascii", "select * from t where a = '\\' -- ~\r\n", true},
      {"half-width katakana", "Tolvaneのﾊﾞｰｼﾞｮﾝ情報", true},
      {"japanese sentence with crlf", "本日は晴天なり。\r\n明日は雨でしょう。\r\n", true},
      {"fullwidth tilde and hyphen", "10時～12時　第１－２会議室", true},
      {"wave dash", "10時〜12時　第１－２会議室", false},
      {"minus sign", "差は−5です", false},
      {"yen sign", "価格¥100", false},
      {"surrogate-pair kanji", "𠮷野家", false},
      {"emoji", "完了😀\r\n", false},
      {"nec and ibm extensions", "①㈱Ⅰⅰ髙纊∵", true},
      // cp932 bytes that are also valid UTF-8: written as cp932 only where the
      // reader takes them for cp932, else with a BOM.
      {"katakana pair read as y acute", "ﾃｽ", true},
      {"katakana pair read as Y circumflex", "ﾅｶ", true},
      {"kanji and space read as hiragana", "縺　", false},
      {"katakana pair with utf-8 look-alike kanji", "ﾃｽ縺　", false},
      {"latin letters", "café", false},
  };
  for (const Case& c : cases) {
    const std::string bytes = EncodeFileText(c.text);
    EXPECT_EQ(bytes.starts_with(kBom), !c.asCp932) << c.name;
    EXPECT_EQ(DecodeFileText(bytes), c.text) << c.name;
  }
}

TEST(TextCodecTest, DecodeFileTextRules) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"bom is dropped", kBom + "abc", "abc"},
      {"bom alone", kBom, ""},
      {"bom with broken bytes", kBom + "a\xFF" + "日", "a" + kReplacement + "日"},
      {"utf-8 without bom", "日本語", "日本語"},
      {"cp932", "\x93\xFA\x96\x7B\r\n", "日本\r\n"},
      {"cp932 half-width only", "\xCA\xDE", "ﾊﾞ"},
      {"ascii", "abc\r\n", "abc\r\n"},
      // Valid both ways: half-width katakana pairs look like two-byte UTF-8,
      // Japanese in UTF-8 is three-byte sequences.
      {"katakana pairs", "\xC3\xBD\x20\xC5\xB6\r\n", "ﾃｽ ﾅｶ\r\n"},
      {"utf-8 japanese beside a latin letter", "café 日本", "café 日本"},
      // Accented letters sit inside words; katakana pairs beside letters are rare.
      {"latin word alone", "caf\xC3\xA9\r\n", "café\r\n"},
      {"latin names", "M\xC3\xBCller, Ren\xC3\xA9" "e", "Müller, Renée"},
      {"katakana pair after a space", "x = \xC3\xBD", "x = ﾃｽ"},
      {"utf-8 japanese that is also cp932", "ああ", "ああ"},
      {"equal weight stays utf-8", "\xC3\xBD\xC3\x9F", "ýß"},
      {"cp932 kanji that reads as utf-8 hiragana", "\xE3\x81\x81\x40", "ぁ@"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeFileText(c.bytes), c.expected) << c.name;
}

TEST(TextCodecTest, EncodeFileTextReplacesInvalidUtf8WithQuestionMark) {
  EXPECT_EQ(EncodeFileText("a\xFF" "b"), "a?b");
  EXPECT_EQ(EncodeFileText("日\xC0"), "\x93\xFA?");
}

TEST(TextCodecTest, LineEnds) {
  struct Case {
    std::string input;
    std::string crlf;
    std::string lf;
  };
  const Case cases[] = {
      {"", "", ""},
      {"a\nb", "a\r\nb", "a\nb"},
      {"a\r\nb\r\n", "a\r\nb\r\n", "a\nb\n"},
      {"a\rb", "a\r\nb", "a\nb"},
      {"\r\r\n\n", "\r\n\r\n\r\n", "\n\n\n"},
      {"日本\n語", "日本\r\n語", "日本\n語"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToCrLf(c.input), c.crlf);
    EXPECT_EQ(ToLf(c.input), c.lf);
  }
}

}  // namespace
}  // namespace vantrel::codec
