/*
 * Runs EnumFiles and IsFileExsist on a temporary folder that SetUp fills with mixed-case names,
 * doubled extensions, a Japanese name and a folder named like a file. EnumFiles calls Collect once
 * per matching regular file and passes the Listing through its user pointer. The expected lists
 * show that names arrive in byte order, the folder is skipped, and the return value is the number
 * of callbacks made.
 */
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "kormlib/FileEnum.h"
#include "tests/support/TempFolder.h"

namespace {

struct Listing {
  std::vector<std::string> names;
  std::vector<int> ignoredValues;
  int stopAfter = -1;  // FALSE from the callback after this many files
};

BOOL Collect(int ignored, const vantrel::files::FindData* findData, void* userData) {
  auto* listing = static_cast<Listing*>(userData);
  listing->names.push_back(findData->cFileName);
  listing->ignoredValues.push_back(ignored);
  // Returning FALSE once the count reaches stopAfter ends the enumeration; with the default of -1
  // the count never matches, so every file is visited.
  return static_cast<int>(listing->names.size()) == listing->stopAfter ? FALSE : TRUE;
}

class FileEnumTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.lsd", "b.LSD", "a.lsd.lsd", "c.txt", "ab.sql", "abc.sql", "設定.lsd"}) {
      std::ofstream(m_folder / name) << "x";
    }
    mkdir((m_folder / "folder.lsd").c_str(), 0700);
  }

  vantrel::test::TempFolder m_folder;
};

TEST_F(FileEnumTest, ListsMatchingFilesOnly) {
  struct Case {
    const char* pattern;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"*.lsd", {"a.lsd", "a.lsd.lsd", "b.LSD", "設定.lsd"}},
      {"a?.sql", {"ab.sql"}},
      {"??.lsd", {"設定.lsd"}},
      {"*.*", {"a.lsd", "a.lsd.lsd", "ab.sql", "abc.sql", "b.LSD", "c.txt", "設定.lsd"}},
      {"*.mdb", {}},
  };
  for (const Case& c : cases) {
    Listing listing;
    // The base folder ends with '/', so callers build "base//*.lsd".
    const std::string pattern = m_folder.Path() + "//" + c.pattern;
    EXPECT_EQ(EnumFiles(Collect, pattern.c_str(), &listing), static_cast<int>(c.expected.size())) << c.pattern;
    EXPECT_EQ(listing.names, c.expected) << c.pattern;
    EXPECT_EQ(listing.ignoredValues, std::vector<int>(c.expected.size(), 0));
  }
}

TEST_F(FileEnumTest, StopsWhenTheCallbackSaysSo) {
  Listing listing;
  listing.stopAfter = 1;
  // The callback that returns FALSE is still counted, so stopping after the first file gives 1.
  EXPECT_EQ(EnumFiles(Collect, (m_folder / "*.lsd").c_str(), &listing), 1);
  EXPECT_EQ(listing.names, std::vector<std::string>{"a.lsd"});
}

TEST_F(FileEnumTest, MissingFolderCallsNothing) {
  Listing listing;
  EXPECT_EQ(EnumFiles(Collect, (m_folder / "missing/*.lsd").c_str(), &listing), 0);
  EXPECT_EQ(EnumFiles(Collect, nullptr, &listing), 0);
  EXPECT_EQ(EnumFiles(nullptr, (m_folder / "*.lsd").c_str(), &listing), 0);
  EXPECT_TRUE(listing.names.empty());
}

TEST_F(FileEnumTest, IsFileExsistTellsFilesFromFolders) {
  EXPECT_EQ(IsFileExsist((m_folder / "a.lsd").c_str()), TRUE);
  EXPECT_EQ(IsFileExsist((m_folder / "設定.lsd").c_str()), TRUE);
  EXPECT_EQ(IsFileExsist((m_folder / "folder.lsd").c_str()), FALSE);
  EXPECT_EQ(IsFileExsist((m_folder / "missing").c_str()), FALSE);
  EXPECT_EQ(IsFileExsist(nullptr), FALSE);
}

}  // namespace
