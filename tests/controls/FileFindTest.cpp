/*
 * Checks the wildcard matcher and the folder walk in platform/core/FileFind. WildcardMatch decides
 * whether a name fits a pattern. FindEntries lists one folder, keeps the entries whose names fit
 * the pattern's last part, and passes each one to a visitor. Each entry carries its attributes,
 * size and write time, and the visitor can stop the walk by returning false.
 */
#include "platform/core/FileFind.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

using vantrel::files::FindData;
using vantrel::files::FindEntries;
using vantrel::files::kFileAttributeDirectory;
using vantrel::files::kFileAttributeNormal;
using vantrel::files::WildcardMatch;
using vantrel::test::TempFolder;

namespace {

TEST(WildcardMatchTest, MatchesLikeTheFileFindCalls) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // '*' may match nothing, so "readme.*" takes "readme" and "**x" takes "x". '?' needs exactly one
  // character, so ".txt" fails "?.txt". An empty pattern matches no non-empty name.
  const Case cases[] = {
      {"*", "anything.txt", true},
      {"*", ".hidden", true},
      {"*.*", "Makefile", true},  // "*.*" also takes names without a dot
      {"*.*", "a.b.c", true},
      {"readme.*", "readme", true},
      {"readme.*", "readme.md", true},
      {"readme.*", "readmes", false},
      {"*.sql", "query.sql", true},
      {"*.sql", "QUERY.SQL", true},  // ASCII case does not matter
      {"*.SQL", "query.sql", true},
      {"*.sql", "query.sql.bak", false},
      {"*.sql", "sql", false},
      {"*.sql", "a.sq", false},
      {"?.txt", "a.txt", true},
      {"?.txt", "ab.txt", false},
      {"?.txt", ".txt", false},
      {"?.txt", "表.txt", true},  // '?' is one character, not one byte
      {"??", "表", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"*a", "banana", true},
      {"**x", "x", true},
      {"abc", "ABC", true},
      {"abc", "abcd", false},
      {"表*", "表示.sql", true},
      {"", "a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << '"' << c.pattern << "\" vs \"" << c.name << '"';
  }
}

TEST(FindEntriesTest, VisitsMatchingEntriesInNameOrderWithTheirAttributes) {
  TempFolder root;
  root.AddFile("b.sql", "12345");
  root.AddFile("C.SQL");
  root.AddFile("a.txt");
  root.AddFolder("dir.sql");

  std::vector<FindData> found;
  // The folder dir.sql matches too. Entries come in byte order, so "C.SQL" comes before "b.sql"
  // because uppercase ASCII sorts first.
  ASSERT_TRUE(FindEntries(root / "*.sql", [&found](const FindData& data) {
    found.push_back(data);
    return true;
  }));
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].cFileName, "C.SQL");
  EXPECT_EQ(found[1].cFileName, "b.sql");
  EXPECT_EQ(found[1].dwFileAttributes, kFileAttributeNormal);
  EXPECT_EQ(found[1].nFileSize, 5u);
  // The write time is only checked to be set, not compared with a clock.
  EXPECT_GT(found[1].ftLastWriteTime, 0);
  EXPECT_EQ(found[2].cFileName, "dir.sql");
  EXPECT_EQ(found[2].dwFileAttributes, kFileAttributeDirectory);
}

TEST(FindEntriesTest, StarIncludesDotEntriesAndVisitCanStop) {
  TempFolder root;
  root.AddFile("one");
  root.AddFile("two");

  std::vector<std::string> names;
  ASSERT_TRUE(FindEntries(root / "*", [&names](const FindData& data) {
    names.push_back(data.cFileName);
    return true;
  }));
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "one", "two"}));

  int visits = 0;
  // The visitor returns true on the first call (1 < 2) and false on the second (2 < 2). The walk
  // stops after two entries, and FindEntries still reports true.
  ASSERT_TRUE(FindEntries(root / "*", [&visits](const FindData&) { return ++visits < 2; }));
  EXPECT_EQ(visits, 2);
}

TEST(FindEntriesTest, UnreadableFolderGivesFalseAndNoMatchGivesTrue) {
  TempFolder root;
  root.AddFile("file");
  int visits = 0;
  const auto count = [&visits](const FindData&) {
    ++visits;
    return true;
  };
  // false means the folder could not be read, while a readable folder with no match gives true;
  // none of the three calls reaches the visitor.
  EXPECT_FALSE(FindEntries(root / "missing/*", count));
  EXPECT_FALSE(FindEntries(root / "file/*", count));  // a file is not a folder
  EXPECT_TRUE(FindEntries(root / "*.none", count));
  EXPECT_EQ(visits, 0);
}

}  // namespace
