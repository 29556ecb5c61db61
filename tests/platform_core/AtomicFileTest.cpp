#include "platform/core/AtomicFile.h"

#include <algorithm>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"

namespace vantrel::files {
namespace {

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Get(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
  return bytes;
}

TEST(AtomicFileTest, WritesNewAndReplacesExistingLeavingNoTemporary) {
  test::TempFolder folder;
  const std::string path = folder / "a.sql";
  ASSERT_TRUE(WriteFileAtomic(path, std::string("one\0two", 7)));
  EXPECT_EQ(Get(path), std::string("one\0two", 7));
  ASSERT_TRUE(WriteFileAtomic(path, "second"));
  EXPECT_EQ(Get(path), "second");
  ASSERT_TRUE(WriteFileAtomic(path, ""));
  EXPECT_EQ(Get(path), "");
  EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"a.sql"});
}

TEST(AtomicFileTest, MissingFolderIsAnErrorAndIsNotCreated) {
  test::TempFolder folder;
  const std::string path = folder / "missing/a.sql";
  std::string error;
  EXPECT_FALSE(WriteFileAtomic(path, "x", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

TEST(AtomicFileTest, FailedRenameRemovesTemporary) {
  test::TempFolder folder;
  // A non-empty folder in the target's place cannot be replaced by a file.
  std::filesystem::create_directories(folder / "target/inner");
  std::string error;
  EXPECT_FALSE(WriteFileAtomic(folder / "target", "x", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"target"});
  EXPECT_TRUE(std::filesystem::is_directory(folder / "target/inner"));
}

// A write that runs out of space (here: over the file size limit) leaves the
// old content in place and no temporary behind.
TEST(AtomicFileTest, FailedWriteKeepsOldContent) {
  test::TempFolder folder;
  const std::string path = folder / "settings.ini";
  Put(path, "old content");

  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  const bool written = WriteFileAtomic(path, std::string(4096, 'x'), &error);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, savedHandler);

  EXPECT_FALSE(written);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Get(path), "old content");
  EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"settings.ini"});
}

TEST(AtomicFileTest, PermissionsOfExistingFileAndExplicitMode) {
  test::TempFolder folder;
  const std::string path = folder / "list.dat";
  Put(path, "x");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(WriteFileAtomic(path, "y"));
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  ASSERT_TRUE(WriteFileAtomicWithMode(path, "secret", 0600, false));
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST(AtomicFileTest, WritingThroughSymlinkKeepsTheLink) {
  test::TempFolder folder;
  Put(folder / "real.ini", "old");
  std::filesystem::create_symlink("real.ini", folder / "link.ini");
  ASSERT_TRUE(WriteFileAtomic(folder / "link.ini", "new"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.ini"));
  EXPECT_EQ(Get(folder / "real.ini"), "new");
}

TEST(AtomicFileTest, ReadMissingOrFolderFails) {
  test::TempFolder folder;
  std::string bytes = "kept";
  EXPECT_FALSE(ReadWholeFile(folder / "none", bytes));
  EXPECT_FALSE(ReadWholeFile(folder.Path(), bytes));
  EXPECT_EQ(bytes, "kept");
}

TEST(AtomicFileTest, TextFilesAreCp932WithCrLf) {
  test::TempFolder folder;
  const std::string path = folder / "q.sql";
  ASSERT_TRUE(WriteTextFile(path, "select 'ﾊﾞｰｼﾞｮﾝ'\n日本\n"));
  EXPECT_EQ(Get(path), "select '\xCA\xDE\xB0\xBC\xDE\xAE\xDD'\r\n\x93\xFA\x96\x7B\r\n");
  std::string text;
  ASSERT_TRUE(ReadTextFile(path, text));
  EXPECT_EQ(text, "select 'ﾊﾞｰｼﾞｮﾝ'\n日本\n");

  ASSERT_TRUE(WriteTextFile(path, "𠮷\n"));
  EXPECT_EQ(Get(path), "\xEF\xBB\xBF𠮷\r\n");
  ASSERT_TRUE(ReadTextFile(path, text));
  EXPECT_EQ(text, "𠮷\n");
}

// The id of a process that has ended.
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// Only files of the program's own temporary and lock naming go, and only once
// nobody will come back for them.
TEST(AtomicFileTest, StaleTemporariesAndLocksAreRemovedAndNothingElse) {
  test::TempFolder folder;
  const std::string dead = std::to_string(EndedProcess());
  const std::string alive = std::to_string(getpid());
  const std::string suffix(kTemporarySuffix);
  const std::string deadWriter = ".Vantrel.ini." + dead + "-123" + suffix;
  const std::string liveWriter = ".a.lsd." + alive + "-5" + suffix;
  const std::string olderNaming = ".DBList.dat.tmp123456";
  const std::string unheldLock = ".Vantrel.ini" + std::string(kLockSuffix);
  const std::string heldLock = ".Other.ini" + std::string(kLockSuffix);
  const std::vector<std::string> others = {
      "Vantrel.ini", "a.lsd",  "x" + suffix, ".x" + suffix, ".y.ini.12-ab" + suffix, ".notes.tmp", "backup.tmp1",
      ".tmp12",      "DBList.dat.tmp123"};
  for (const std::string& name : others) Put(folder / name, "keep");
  for (const std::string& name : {deadWriter, liveWriter, olderNaming, unheldLock}) Put(folder / name, "");
  std::filesystem::create_directories(folder / (".d.ini." + dead + "-1" + suffix));
  const UpdateLock holder(folder / "Other.ini");
  ASSERT_TRUE(holder.IsHeld());

  std::vector<std::string> expected = others;
  expected.insert(expected.end(), {deadWriter, liveWriter, olderNaming, heldLock, ".d.ini." + dead + "-1" + suffix});
  std::sort(expected.begin(), expected.end());
  const std::time_t now = std::time(nullptr);
  EXPECT_EQ(RemoveStaleTemporaries(folder.Path(), now), 1);  // the lock nobody holds
  EXPECT_EQ(NamesIn(folder.Path()), expected);

  // A minute later the dead writer's and the older naming's temporaries are stale.
  for (const std::string& gone : {deadWriter, olderNaming}) std::erase(expected, gone);
  EXPECT_EQ(RemoveStaleTemporaries(folder.Path() + "/", now + 60), 2);
  EXPECT_EQ(NamesIn(folder.Path()), expected);

  // A day later a live id counts as reused; the held lock and other files stay.
  std::erase(expected, liveWriter);
  EXPECT_EQ(RemoveStaleTemporaries(folder.Path(), now + 24 * 3600), 1);
  EXPECT_EQ(NamesIn(folder.Path()), expected);
  for (const std::string& name : others) EXPECT_EQ(Get(folder / name), "keep") << name;

  EXPECT_EQ(RemoveStaleTemporaries(folder / "missing"), 0);
}

TEST(AtomicFileTest, UpdateLockFileLivesOnlyWhileHeld) {
  test::TempFolder folder;
  const std::string lockName = ".s.ini" + std::string(kLockSuffix);
  {
    const UpdateLock lock(folder / "s.ini");
    EXPECT_TRUE(lock.IsHeld());
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{lockName});
  }
  EXPECT_TRUE(NamesIn(folder.Path()).empty());
  // One left behind by a killed holder is taken over and removed.
  Put(folder / lockName, "");
  {
    const UpdateLock lock(folder / "s.ini");
    EXPECT_TRUE(lock.IsHeld());
  }
  EXPECT_TRUE(NamesIn(folder.Path()).empty());
  EXPECT_FALSE(UpdateLock(folder / "missing/s.ini").IsHeld());
}

}  // namespace
}  // namespace vantrel::files
