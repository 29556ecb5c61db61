/*
 * Tests the file layer against real files in a temporary folder. WriteFileAtomic and
 * WriteFileAtomicWithMode must replace a file's content as a whole; on failure they leave the old
 * content and the folder listing as they were. ReadWholeFile and the text-file pair round-trip
 * bytes, encodings and line ends. UpdateLock and RemoveStaleTemporaries deal with the dot-prefixed
 * lock files beside a target. Most tests compare the folder listing afterwards, so a stray
 * temporary or lock file fails them.
 */
#include "platform/core/AtomicFile.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/BlockGuard.h"
#include "tests/support/FolderFiles.h"
#include "tests/support/TempFolder.h"

namespace vantrel::files {
namespace {

using test::BlockGuard;
using test::NamesIn;
using test::WriteBytes;

// Reads through the code under test. A failed read is recorded as a test failure, not an abort,
// and whatever bytes were read are still returned.
std::string Get(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
  return bytes;
}

TEST(AtomicFileTest, WritesNewAndReplacesExistingLeavingNoTemporary) {
  test::TempFolder folder;
  const std::string path = folder / "a.sql";
  // The embedded NUL checks that content is written by length, not as a C string.
  ASSERT_TRUE(WriteFileAtomic(path, std::string("one\0two", 7)));
  EXPECT_EQ(Get(path), std::string("one\0two", 7));
  ASSERT_TRUE(WriteFileAtomic(path, "second"));
  EXPECT_EQ(Get(path), "second");
  // The empty write checks that the file is truncated to zero bytes.
  ASSERT_TRUE(WriteFileAtomic(path, ""));
  EXPECT_EQ(Get(path), "");
  // Only the target remains, so none of the three replaces left a temporary behind.
  EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"a.sql"});
}

TEST(AtomicFileTest, MissingFolderIsAnErrorAndIsNotCreated) {
  test::TempFolder folder;
  const std::string path = folder / "missing/a.sql";
  std::string error;
  EXPECT_FALSE(WriteFileAtomic(path, "x", &error));
  EXPECT_FALSE(error.empty());
  // The missing parent folder is not created on the way.
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

TEST(AtomicFileTest, FailedRenameRemovesTemporary) {
  test::TempFolder folder;
  // A non-empty folder in the target's place cannot be replaced by a file.
  std::filesystem::create_directories(folder / "target/inner");
  std::string error;
  EXPECT_FALSE(WriteFileAtomic(folder / "target", "x", &error));
  EXPECT_FALSE(error.empty());
  // The temporary made for the write is removed after the rename fails, and the folder in the
  // target's place keeps its content.
  EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"target"});
  EXPECT_TRUE(std::filesystem::is_directory(folder / "target/inner"));
}

// A write that runs out of space (here: over the file size limit) leaves the
// old content in place and no temporary behind.
TEST(AtomicFileTest, FailedWriteKeepsOldContent) {
  test::TempFolder folder;
  const std::string path = folder / "settings.ini";
  WriteBytes(path, "old content");

  // The old limit is saved so it can be restored right after the single write, before any
  // expectation runs.
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Exceeding RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. Ignoring the
  // signal turns the oversized write into an error return.
  const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit is lowered, to 16 bytes against the 4096 written, so the saved limit can
  // be put back without privilege.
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
  WriteBytes(path, "x");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(WriteFileAtomic(path, "y"));
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // A plain replace keeps the existing file's 0640 rather than applying some default mode.
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  // The explicit-mode variant overrides the existing 0644 with the given 0600.
  ASSERT_TRUE(WriteFileAtomicWithMode(path, "secret", 0600, false));
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST(AtomicFileTest, WritingThroughSymlinkKeepsTheLink) {
  test::TempFolder folder;
  WriteBytes(folder / "real.ini", "old");
  std::filesystem::create_symlink("real.ini", folder / "link.ini");
  // A plain rename would put a regular file over the link. Here the link must stay, and its target
  // must get the new content.
  ASSERT_TRUE(WriteFileAtomic(folder / "link.ini", "new"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.ini"));
  EXPECT_EQ(Get(folder / "real.ini"), "new");
}

TEST(AtomicFileTest, ReadMissingOrFolderFails) {
  test::TempFolder folder;
  std::string bytes = "kept";
  EXPECT_FALSE(ReadWholeFile(folder / "none", bytes));
  EXPECT_FALSE(ReadWholeFile(folder.Path(), bytes));
  // Failed reads leave the output string as it was.
  EXPECT_EQ(bytes, "kept");
}

// Text is written in CP932 with CRLF line ends and read back as UTF-8 with LF.
TEST(AtomicFileTest, TextFilesAreCp932WithCrLf) {
  test::TempFolder folder;
  const std::string path = folder / "q.sql";
  ASSERT_TRUE(WriteTextFile(path, "select 'ﾊﾞｰｼﾞｮﾝ'\n日本\n"));
  EXPECT_EQ(Get(path), "select '\xCA\xDE\xB0\xBC\xDE\xAE\xDD'\r\n\x93\xFA\x96\x7B\r\n");
  std::string text;
  ASSERT_TRUE(ReadTextFile(path, text));
  EXPECT_EQ(text, "select 'ﾊﾞｰｼﾞｮﾝ'\n日本\n");

  // A character with no CP932 form makes the whole file UTF-8 with a BOM instead, still with CRLF
  // line ends.
  ASSERT_TRUE(WriteTextFile(path, "𠮷\n"));
  EXPECT_EQ(Get(path), "\xEF\xBB\xBF𠮷\r\n");
  ASSERT_TRUE(ReadTextFile(path, text));
  EXPECT_EQ(text, "𠮷\n");
}

// Lock files: only empty ones of the program's naming that nobody holds go;
// anything else of that naming, whatever it is, stays untouched.
TEST(AtomicFileTest, OnlyUnheldLockFilesAreRemoved) {
  test::TempFolder folder;
  const std::string lock(kLockSuffix);
  // The holder keeps its lock for the whole test, so its lock file counts as held and must survive
  // the sweep.
  const UpdateLock holder(folder / "Held.ini");
  ASSERT_TRUE(holder.IsHeld());
  // This empty regular file with nobody holding it is the only one removed, which is the count of
  // 1 below.
  WriteBytes(folder / (".Vantrel.ini" + lock), "");
  // Content marks the file as not a leftover lock, so it stays.
  WriteBytes(folder / (".Full.ini" + lock), "not a lock of ours");
  WriteBytes(folder / "Elsewhere.txt", "");
  std::filesystem::create_symlink("Elsewhere.txt", folder / (".Link.ini" + lock));
  std::filesystem::create_directory(folder / (".Dir.ini" + lock));
  ASSERT_EQ(mkfifo((folder / (".pipe" + lock)).c_str(), 0600), 0);
  // Near-miss names stay: no leading dot, the bare suffix alone, and dot-files with .tmp endings.
  const std::vector<std::string> others = {"lock" + lock, lock, ".notes.tmp", ".bashrc.tmp12345", ".profile.tmp7"};
  for (const std::string& name : others) WriteBytes(folder / name, "");

  std::vector<std::string> expected = others;
  expected.insert(expected.end(), {".Held.ini" + lock, ".Full.ini" + lock, "Elsewhere.txt", ".Link.ini" + lock,
                                   ".Dir.ini" + lock, ".pipe" + lock});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(RemoveStaleTemporaries(folder.Path()), 1);
  EXPECT_EQ(NamesIn(folder.Path()), expected);
  // A missing folder is not an error; the sweep simply removes nothing.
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
  // Leaving the scope released the lock and removed its file.
  EXPECT_TRUE(NamesIn(folder.Path()).empty());
  // One left behind by a killed holder is taken over and removed.
  WriteBytes(folder / lockName, "");
  {
    const UpdateLock lock(folder / "s.ini");
    EXPECT_TRUE(lock.IsHeld());
  }
  EXPECT_TRUE(NamesIn(folder.Path()).empty());
  // IsHeld is false when the lock file cannot be made, here because its folder does not exist.
  EXPECT_FALSE(UpdateLock(folder / "missing/s.ini").IsHeld());
}

// Whatever else sits at a lock path is neither waited on (a FIFO without a
// writer would block an open for ever) nor written through, nor removed.
TEST(AtomicFileTest, UpdateLockRefusesWhatIsNotARegularFile) {
  // Each maker puts a different non-regular object at the lock path. One link points at a real
  // file whose content must not change.
  const auto fifo = [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); };
  const auto link = [](const std::string& path) { std::filesystem::create_symlink("elsewhere/target", path); };
  const auto dangling = [](const std::string& path) { std::filesystem::create_symlink("nowhere", path); };
  const auto folderAt = [](const std::string& path) { std::filesystem::create_directory(path); };
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
  } cases[] = {{"FIFO", fifo}, {"link to a file", link}, {"dangling link", dangling}, {"folder", folderAt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder folder;
    folder.AddFile("elsewhere/target", "keep");
    // The lock path is the target's name with a leading dot and kLockSuffix appended, placed in
    // the same folder.
    const std::string lockPath = UpdateLock::LockPathOf(folder / "s.ini");
    EXPECT_EQ(lockPath, folder / (".s.ini" + std::string(kLockSuffix)));
    c.make(lockPath);
    const BlockGuard guard;
    {
      const UpdateLock lock(folder / "s.ini");
      EXPECT_FALSE(lock.IsHeld());
    }
    std::error_code ignored;
    // symlink_status is used so that a dangling link also counts as still present after the
    // refused lock.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(lockPath, ignored)));
    EXPECT_EQ(Get(folder / "elsewhere/target"), "keep");
    // Nothing was created through the dangling link.
    EXPECT_FALSE(std::filesystem::exists(folder / "nowhere"));
    // The write the lock guards goes on unlocked.
    EXPECT_TRUE(WriteFileAtomic(folder / "s.ini", "saved"));
  }
}

}  // namespace
}  // namespace vantrel::files
