/*
 * Tests the SQL history store. Adding folds line ends and trims to the newest kSqlHistoryLimit
 * entries, loading appends a file's lines to what the vector holds, and saving writes the whole
 * vector back. Save tests compare raw bytes to pin line ends and encoding, then load again for the
 * round trip. Failure cases check that nothing extra is left in the folder afterwards.
 */
#include "app/execution/SqlHistory.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include "tests/support/TempFolder.h"

namespace {

using vantrel::test::TempFolder;
using History = std::vector<std::string>;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

TEST(SqlHistoryTest, PathIsInTheBaseFolder) {
  EXPECT_EQ(SqlHistoryPath("/home/u/vantrel/"), "/home/u/vantrel/SQLHistory.dat");
}

TEST(SqlHistoryTest, AddingFoldsLineEndsIntoSpaces) {
  struct Case {
    const char* sql;
    const char* stored;
  };
  // CRLF and a lone LF each become one space, while a lone CR stays: "\r\r\n" keeps the first CR
  // and folds the pair into a space, giving "\r ". An empty text is still added.
  const Case cases[] = {
      {"a \r\nb \r\nc", "a  b  c"},
      {"x\ny", "x y"},
      {"p\rq", "p\rq"},
      {"select 1\r\n", "select 1 "},
      {"a\r\n\r\nb", "a  b"},
      {"a\n\r\nb", "a  b"},
      {"\r\r\n", "\r "},
      {"\n\r", " \r"},
      {"SELECT '表'\r\nFROM 顧客\nWHERE 1=1", "SELECT '表' FROM 顧客 WHERE 1=1"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    History history{"older"};
    EXPECT_TRUE(AddSqlHistory(history, c.sql));
    EXPECT_EQ(history, (History{"older", c.stored}));
  }
}

TEST(SqlHistoryTest, KeepsTheNewestHundredTexts) {
  History history;
  for (int i = 0; i < kSqlHistoryLimit; ++i) ASSERT_TRUE(AddSqlHistory(history, "select " + std::to_string(i)));
  ASSERT_EQ(history.size(), 100u);
  EXPECT_EQ(history.front(), "select 0");

  // At the limit of 100, adding drops the oldest entry, so "select 0" goes and the rest shift down
  // one.
  EXPECT_TRUE(AddSqlHistory(history, "newest"));
  ASSERT_EQ(history.size(), 100u);
  EXPECT_EQ(history.front(), "select 1");
  EXPECT_EQ(history[98], "select 99");
  EXPECT_EQ(history[99], "newest");
}

TEST(SqlHistoryTest, LoadKeepsEveryLineAndTheNextAdditionTrimsToTheLimit) {
  TempFolder temp;
  std::string file;
  for (int i = 0; i < 150; ++i) file += "line " + std::to_string(i) + "\r\n";
  temp.AddFile("SQLHistory.dat", file);

  History history;
  LoadSqlHistory(SqlHistoryPath(temp.Path() + "/"), history);
  ASSERT_EQ(history.size(), 150u);
  EXPECT_EQ(history.front(), "line 0");
  EXPECT_EQ(history.back(), "line 149");

  ASSERT_TRUE(AddSqlHistory(history, "new"));
  ASSERT_EQ(history.size(), 100u);
  for (int i = 0; i < 99; ++i) EXPECT_EQ(history[i], "line " + std::to_string(51 + i));
  EXPECT_EQ(history[99], "new");
}

TEST(SqlHistoryTest, LoadSplitsLinesAndAppends) {
  struct Case {
    std::string file;
    History entries;
  };
  // Lines end at CRLF or LF, a final line without an end still counts, an empty line gives an
  // empty entry, and a CR not followed by LF stays in the text. Files in either encoding load into
  // the expected strings, without the BOM.
  const Case cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"\r\n", {""}},
      {"", {}},
      {"p\rq\r\n", {"p\rq"}},
      {"ends in cr\r\r\n", {"ends in cr\r"}},
      {"\x95\x5c\r\n\x8c\xda\x8b\x71\r\n", {"表", "顧客"}},  // cp932
      {"\xef\xbb\xbf\xed\x95\x9c\r\n", {"한"}},             // UTF-8 with BOM
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.file));
    TempFolder temp;
    temp.AddFile("SQLHistory.dat", c.file);
    History history{"before"};
    LoadSqlHistory(temp / "SQLHistory.dat", history);
    History expected{"before"};
    expected.insert(expected.end(), c.entries.begin(), c.entries.end());
    EXPECT_EQ(history, expected);
  }
}

TEST(SqlHistoryTest, LoadWithoutAReadableFileLeavesHistoryUnchanged) {
  TempFolder temp;
  temp.AddFolder("SQLHistory.dat.d");
  for (const std::string& path : {temp / "SQLHistory.dat", temp / "SQLHistory.dat.d", temp / "none/SQLHistory.dat"}) {
    SCOPED_TRACE(path);
    History history{"keep", "these"};
    LoadSqlHistory(path, history);
    EXPECT_EQ(history, (History{"keep", "these"}));
  }
}

TEST(SqlHistoryTest, SaveWritesCp932WithCrLfAndLoadsBack) {
  TempFolder temp;
  const std::string path = temp / "SQLHistory.dat";
  const History history{"SELECT * FROM 顧客 WHERE 名 = 'ｱｲｳ'", "", "表", "p\rq"};
  ASSERT_TRUE(SaveSqlHistory(path, history));
  // Every entry ends in CRLF, the empty one too, and the lone CR in "p\rq" is written as is, which
  // is why loading gets back the same four entries.
  EXPECT_EQ(ReadBytes(path),
            "SELECT * FROM \x8c\xda\x8b\x71 WHERE \x96\xbc = '\xb1\xb2\xb3'\r\n"
            "\r\n"
            "\x95\x5c\r\n"
            "p\rq\r\n");

  History loaded;
  LoadSqlHistory(path, loaded);
  EXPECT_EQ(loaded, history);
}

TEST(SqlHistoryTest, TextOutsideCp932SurvivesTheRoundTrip) {
  TempFolder temp;
  const std::string path = temp / "SQLHistory.dat";
  const History history{"SELECT '한국어' FROM t", "表", "emoji 😀"};
  ASSERT_TRUE(SaveSqlHistory(path, history));
  // With text cp932 cannot hold, the file begins with the UTF-8 BOM, and loading it gives back the
  // same entries.
  EXPECT_EQ(ReadBytes(path).substr(0, 3), "\xef\xbb\xbf");

  History loaded;
  LoadSqlHistory(path, loaded);
  EXPECT_EQ(loaded, history);
}

TEST(SqlHistoryTest, EmptyHistoryGivesAnEmptyFile) {
  TempFolder temp;
  temp.AddFile("SQLHistory.dat", "old\r\n");
  ASSERT_TRUE(SaveSqlHistory(temp / "SQLHistory.dat", {}));
  ASSERT_TRUE(std::filesystem::exists(temp / "SQLHistory.dat"));
  EXPECT_EQ(ReadBytes(temp / "SQLHistory.dat"), "");

  History loaded;
  LoadSqlHistory(temp / "SQLHistory.dat", loaded);
  EXPECT_TRUE(loaded.empty());
}

TEST(SqlHistoryTest, SaveIntoAMissingFolderFails) {
  TempFolder temp;
  temp.AddFile("plain", "not a folder");
  for (const std::string& path : {temp / "none/SQLHistory.dat", temp / "plain/SQLHistory.dat"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(SaveSqlHistory(path, {"select 1"}));
  }
  EXPECT_EQ(FolderEntries(temp.Path()), std::vector<std::string>{"plain"});
}

// A write that runs out of room (here: past the process's file size limit,
// which fails the write as a full disk does) leaves the old file whole.
TEST(SqlHistoryTest, SaveThatCannotFinishKeepsTheOldFile) {
  TempFolder temp;
  const std::string path = temp / "SQLHistory.dat";
  const std::string old = "select 'old'\r\n";
  temp.AddFile("SQLHistory.dat", old);
  // 50 entries of 200 bytes plus CRLF make 10100 bytes, far past the 1024-byte limit set below.
  const History bigger(50, std::string(200, 'x'));

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Ignoring SIGXFSZ makes the oversized write fail with an error instead of ending the process.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool finished = SaveSqlHistory(path, bigger);
  // The limit and handler are restored before any check, so a failing expectation cannot leave
  // them lowered for later tests.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(finished);
  // The unchanged bytes and the single folder entry together show the old file survives and no
  // partly written file is left beside it.
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(FolderEntries(temp.Path()), std::vector<std::string>{"SQLHistory.dat"});
}

}  // namespace
