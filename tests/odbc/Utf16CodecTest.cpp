#include "db/ado/odbc/Utf16Codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ado::odbc::Utf16Codec;

namespace {

std::string RoundTrip(const std::string& utf8) {
  const auto units = Utf16Codec::ToUtf16(utf8);
  return Utf16Codec::ToUtf8(units.data(), units.size() - 1);
}

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(Utf16Codec, ValidTextRoundTripsIncludingNulAndSupplementaryCharacters) {
  const std::string text = std::string("a\0b", 3) + "日本語" + "\xF0\xA0\xAE\xB7" + "é";
  const auto units = Utf16Codec::ToUtf16(text);
  // a NUL b + 3 CJK + a surrogate pair + é, then the terminator.
  EXPECT_EQ(units.size(), 3u + 3u + 2u + 1u + 1u);
  EXPECT_EQ(units[1], 0);
  EXPECT_EQ(RoundTrip(text), text);
}

TEST(Utf16Codec, BrokenUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"\xFF", kReplacement},
      {"a\xC3", "a" + kReplacement},                  // cut at the end
      {"\xC3(", kReplacement + "("},                  // continuation missing
      {"\xC0\xAF", kReplacement + kReplacement},      // overlong: invalid lead, then a stray continuation
      {"\xE0\x80\xAF", kReplacement},                 // overlong three-byte form
      {"\xED\xA0\x80", kReplacement},                 // an encoded surrogate
      {"\xF4\x90\x80\x80", kReplacement},             // past U+10FFFF
      {"\xE6\x97x", kReplacement + "x"},              // two of three bytes
  };
  for (const auto& c : cases) EXPECT_EQ(RoundTrip(c.input), c.expected) << "input bytes: " << c.input.size();
}

TEST(Utf16Codec, LoneSurrogatesBecomeReplacementCharacters) {
  const std::vector<SQLWCHAR> highAtEnd = {'a', 0xD842};
  const std::vector<SQLWCHAR> lowAlone = {0xDFB7, 'b'};
  const std::vector<SQLWCHAR> highThenText = {0xD842, 'c'};
  EXPECT_EQ(Utf16Codec::ToUtf8(highAtEnd.data(), highAtEnd.size()), "a" + kReplacement);
  EXPECT_EQ(Utf16Codec::ToUtf8(lowAlone.data(), lowAlone.size()), kReplacement + "b");
  EXPECT_EQ(Utf16Codec::ToUtf8(highThenText.data(), highThenText.size()), kReplacement + "c");
}

// Cells are converted by appending; ASCII runs take a shorter path than the
// rest, so each mix must come out whole after text already there.
TEST(Utf16Codec, AppendKeepsEarlierTextForEveryMixOfAsciiAndOther) {
  const std::vector<std::string> texts = {
      "",          "plain ascii", "ascii then 日本", "日本 then ascii", "\xF0\xA0\xAE\xB7 pair first",
      "last é",    std::string(300, 'x') + "語",
  };
  for (const std::string& text : texts) {
    const auto units = Utf16Codec::ToUtf16(text);
    std::string out = "before|";
    Utf16Codec::AppendUtf8(units.data(), units.size() - 1, out);
    EXPECT_EQ(out, "before|" + text);
  }
}

}  // namespace
