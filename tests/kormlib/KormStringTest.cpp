/*
 * Checks that CKormString counts and cuts UTF-8 text by character, and that
 * CDebugSupport::GetLastErrorText gives each thread its own copy of the system error text.
 */
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "kormlib/DebugSupport.h"
#include "kormlib/KormString.h"

namespace {

TEST(KormStringTest, CountsAndCutsCharactersNotBytes) {
  struct Case {
    const char* text;
    int length;
    int right;
    const char* rightText;
  };
  // RightText(n) keeps the last n characters. A count of 0 or below gives an empty string, and a
  // count past the length gives the whole text. In the last case each stray or cut byte counts as
  // one character, which makes 4.
  const Case cases[] = {
      {"テーブル", 4, 3, "ーブル"},
      {"テーブル", 4, 4, "テーブル"},
      {"テーブル", 4, 9, "テーブル"},
      {"テーブル", 4, 0, ""},
      {"テーブル", 4, -1, ""},
      {"aあb", 3, 2, "あb"},
      {"😀x", 2, 1, "x"},
      {"", 0, 1, ""},
      // Stray bytes and a cut sequence count one each instead of swallowing what follows.
      {"\xff\xe3\x81" "a", 4, 1, "a"},
  };
  for (const Case& c : cases) {
    const CKormString text(c.text);
    EXPECT_EQ(text.GetTextLength(), c.length) << c.text;
    EXPECT_STREQ(text.RightText(c.right).GetBuffer(), c.rightText) << c.text << " " << c.right;
  }
}

TEST(KormStringTest, DropsALabelsFirstCharacterAsCallersDo) {
  CKormString label("＊売上テーブル");
  // Dropping one character removes the whole multi-byte first symbol, not just its first byte.
  const CKormString rest = label.RightText(label.GetTextLength() - 1);
  EXPECT_STREQ(rest.GetBuffer(), "売上テーブル");
  label = "新しい名前";
  EXPECT_STREQ(label.GetBuffer(), "新しい名前");
  label = static_cast<const char*>(nullptr);
  EXPECT_STREQ(label.GetBuffer(), "");
  EXPECT_EQ(label.GetTextLength(), 0);
}

TEST(DebugSupportTest, GivesTheSystemTextPerThread) {
  const std::string expected = std::strerror(ENOENT);
  const char* mine = CDebugSupport::GetLastErrorText(ENOENT);
  EXPECT_EQ(mine, expected);
  std::string other;
  std::thread([&other] { other = CDebugSupport::GetLastErrorText(EACCES); }).join();
  EXPECT_EQ(other, std::strerror(EACCES));
  // The other thread's call left this thread's text alone.
  EXPECT_EQ(std::string(mine), expected);
  EXPECT_FALSE(std::string(CDebugSupport::GetLastErrorText(987654)).empty());
}

}  // namespace
