#include "platform/core/TemporaryJournal.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/core/AtomicFile.h"
#include "tests/support/BlockGuard.h"
#include "tests/support/FolderFiles.h"
#include "tests/support/KillMidway.h"
#include "tests/support/TempFolder.h"

namespace vantrel::files {
namespace {

using test::BlockGuard;
using test::Exists;
using test::NamesIn;
using test::WriteBytes;

std::string Get(const std::string& path) {
  std::string bytes;
  ReadWholeFile(path, bytes);
  return bytes;
}

// The record of a process that has ended.
WriterRecord EndedWriter() {
  int pipeFds[2];
  EXPECT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  if (child == 0) {
    const WriterRecord self = CurrentWriter();
    const unsigned long long started = self.startTime;
    if (write(pipeFds[1], &started, sizeof started) != sizeof started) _exit(1);
    _exit(0);
  }
  WriterRecord writer;
  writer.pid = child;
  writer.bootId = CurrentWriter().bootId;
  EXPECT_EQ(read(pipeFds[0], &writer.startTime, sizeof writer.startTime), static_cast<ssize_t>(sizeof writer.startTime));
  close(pipeFds[0]);
  close(pipeFds[1]);
  waitpid(child, nullptr, 0);
  return writer;
}

// A temporary name of the program's naming for a writer.
std::string TemporaryName(const std::string& target, const WriterRecord& writer, int serial) {
  return "." + target + "." + std::to_string(writer.pid) + "-" + std::to_string(serial) + std::string(kTemporarySuffix);
}

// A base folder whose journal records this process's temporaries, and a
// folder elsewhere that exports go to.
class TemporaryJournalTest : public ::testing::Test {
 protected:
  TemporaryJournalTest() : m_journal(m_base / std::string(TemporaryJournal::kFileName)) {
    m_previous = TemporaryJournal::Use(m_journal.Path());
  }
  ~TemporaryJournalTest() override { TemporaryJournal::Use(m_previous); }

  // A child process opens a writer for target, writes, and is killed while
  // the writer is still open, as an export is when the program is killed.
  static void KillWhileWriting(const std::string& target) {
    test::KillMidway([&](const std::function<void()>& here) {
      AtomicFileWriter writer;
      if (writer.Open(target) && writer.Write(std::string(100000, 'x'))) here();
    });
  }

  test::TempFolder m_base;
  test::TempFolder m_elsewhere;
  TemporaryJournal m_journal;
  std::string m_previous;
};

// Writes that end, well or badly, leave neither a temporary nor a journal.
TEST_F(TemporaryJournalTest, FinishedWritesLeaveNothingBehind) {
  ASSERT_TRUE(WriteFileAtomic(m_elsewhere / "a.csv", "done"));
  {
    AtomicFileWriter abandoned;
    ASSERT_TRUE(abandoned.Open(m_elsewhere / "b.csv"));
    ASSERT_TRUE(Exists(m_journal.Path()));
    EXPECT_NE(Get(m_journal.Path()).find(abandoned.TemporaryPath()), std::string::npos);
    ASSERT_TRUE(abandoned.Write("part"));
  }
  std::filesystem::create_directories(m_elsewhere / "c.csv/inner");
  EXPECT_FALSE(WriteFileAtomic(m_elsewhere / "c.csv", "x"));  // the rename fails
  EXPECT_EQ(NamesIn(m_elsewhere.Path()), (std::vector<std::string>{"a.csv", "c.csv"}));
  EXPECT_TRUE(NamesIn(m_base.Path()).empty());
}

// Killed writers leave their temporaries in whatever folder they wrote to;
// the next start (every folder of the journal) or the next write to that
// folder removes them, and the journal goes with its last line.
TEST_F(TemporaryJournalTest, TemporariesOfKilledWritersAreRemovedLater) {
  const struct {
    const char* when;
    std::function<int()> cleanUp;
  } cases[] = {
      {"next start", [this] { return m_journal.RemoveAbandoned(); }},
      {"next write to the folder", [this] { return RemoveStaleTemporaries(m_elsewhere.Path() + "/"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    for (int i = 0; i < 3; ++i) KillWhileWriting(m_elsewhere / "large.csv");
    ASSERT_EQ(NamesIn(m_elsewhere.Path()).size(), 3u);
    EXPECT_EQ(c.cleanUp(), 3);
    EXPECT_TRUE(NamesIn(m_elsewhere.Path()).empty());
    EXPECT_TRUE(NamesIn(m_base.Path()).empty());
  }
}

// A file is removed only when the journal records it, its name is of the
// program's naming with its writer's id, and that writer is shown to be gone.
TEST_F(TemporaryJournalTest, OnlyRecordedTemporariesOfGoneWritersAreRemoved) {
  const WriterRecord ended = EndedWriter();
  const WriterRecord alive = CurrentWriter();
  WriterRecord reusedId = alive;  // a later process that got the writer's id
  reusedId.startTime += 1;
  WriterRecord otherBoot = alive;
  otherBoot.bootId = "another-boot";
  const struct {
    std::string name;
    bool recorded;
    WriterRecord writer;
    bool holdLock;
    bool removed;
  } cases[] = {
      {".bashrc.tmp12345", false, ended, false, false},
      {".profile.tmp7", false, ended, false, false},
      {TemporaryName("unrecorded.ini", ended, 1), false, ended, false, false},
      {TemporaryName("ended.csv", ended, 2), true, ended, false, true},
      {".notes.tmp", true, ended, false, false},
      {TemporaryName("id-differs.csv", alive, 3), true, ended, false, false},
      {TemporaryName("running.csv", alive, 4), true, alive, false, false},
      {TemporaryName("reused-id.csv", alive, 5), true, reusedId, false, true},
      {TemporaryName("rebooted.csv", alive, 6), true, otherBoot, false, true},
      {TemporaryName("locked.csv", alive, 7), true, otherBoot, true, false},
  };
  std::vector<int> locks;
  for (const auto& c : cases) {
    const std::string path = m_elsewhere / c.name;
    WriteBytes(path, "data");
    if (c.recorded) {
      ASSERT_TRUE(m_journal.Add(path, c.writer));
    }
    if (c.holdLock) {
      locks.push_back(open(path.c_str(), O_RDONLY | O_CLOEXEC));
      ASSERT_EQ(flock(locks.back(), LOCK_EX), 0);
    }
  }
  EXPECT_EQ(RemoveStaleTemporaries(m_elsewhere.Path()), 3);
  for (const auto& c : cases) EXPECT_EQ(Exists(m_elsewhere / c.name), !c.removed) << c.name;
  for (const int fd : locks) close(fd);

  // The lines of files that were not ours are dropped; those of running
  // writers stay until their writer is gone.
  const std::string journal = Get(m_journal.Path());
  EXPECT_EQ(journal.find(".notes.tmp"), std::string::npos);
  EXPECT_EQ(journal.find("id-differs"), std::string::npos);
  EXPECT_NE(journal.find("running.csv"), std::string::npos);
  EXPECT_NE(journal.find("locked.csv"), std::string::npos);
  EXPECT_EQ(m_journal.RemoveAbandoned(), 1);  // the lock is gone now
  EXPECT_TRUE(Exists(m_elsewhere / TemporaryName("running.csv", alive, 4)));
}

// What someone put at a recorded path in the meantime is never opened through,
// waited on or removed.
TEST_F(TemporaryJournalTest, RecordedPathNowHoldingSomethingElseIsLeftAlone) {
  const WriterRecord ended = EndedWriter();
  m_elsewhere.AddFile("real/target", "keep");
  const std::string link = m_elsewhere / TemporaryName("link.csv", ended, 1);
  const std::string fifo = m_elsewhere / TemporaryName("pipe.csv", ended, 2);
  const std::string folder = m_elsewhere / TemporaryName("dir.csv", ended, 3);
  std::filesystem::create_symlink(m_elsewhere / "real/target", link);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(folder);
  for (const std::string& path : {link, fifo, folder}) ASSERT_TRUE(m_journal.Add(path, ended));

  const BlockGuard guard;
  EXPECT_EQ(m_journal.RemoveAbandoned(m_elsewhere.Path()), 0);
  for (const std::string& path : {link, fifo, folder}) EXPECT_TRUE(Exists(path)) << path;
  EXPECT_EQ(Get(m_elsewhere / "real/target"), "keep");
  EXPECT_FALSE(Exists(m_journal.Path()));  // none of them is ours: every line dropped
}

// A crash can cut the last line short; a path may hold a line feed or a
// backslash. Neither loses or confuses another line.
TEST_F(TemporaryJournalTest, TornLinesAndUnusualPathsAreReadSafely) {
  const WriterRecord ended = EndedWriter();
  const std::string odd = m_elsewhere / "a\nb\\c";
  std::filesystem::create_directory(odd);
  const std::string inOdd = odd + "/" + TemporaryName("x.csv", ended, 1);
  const std::string plain = m_elsewhere / TemporaryName("y.csv", ended, 2);
  WriteBytes(inOdd, "1");
  WriteBytes(plain, "2");
  WriteBytes(m_journal.Path(), "12 0 - /not/closed/by/a/line/end");
  ASSERT_TRUE(m_journal.Add(inOdd, ended));
  {
    std::ofstream torn(m_journal.Path(), std::ios::app | std::ios::binary);
    torn << "garbage line\n" << ended.pid << " 0 - /cut/sho";
  }
  ASSERT_TRUE(m_journal.Add(plain, ended));
  EXPECT_EQ(m_journal.RemoveAbandoned(), 2);
  EXPECT_FALSE(Exists(inOdd));
  EXPECT_FALSE(Exists(plain));
  EXPECT_FALSE(Exists(m_journal.Path()));
}

// A journal path that is a FIFO or a link is refused at once; writes go on
// unrecorded and nothing is written through the link.
TEST_F(TemporaryJournalTest, UnusableJournalNeverBlocksAWrite) {
  const auto fifo = [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); };
  const auto link = [this](const std::string& path) { std::filesystem::create_symlink(m_elsewhere / "victim", path); };
  const struct {
    const char* what;
    std::function<void(const std::string&)> make;
  } cases[] = {{"FIFO", fifo}, {"link", link}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(m_journal.Path());
    WriteBytes(m_elsewhere / "victim", "keep");
    c.make(m_journal.Path());
    const BlockGuard guard;
    EXPECT_FALSE(m_journal.Add(m_elsewhere / TemporaryName("a.csv", CurrentWriter(), 1)));
    EXPECT_TRUE(WriteFileAtomic(m_elsewhere / "out.csv", "written"));
    EXPECT_EQ(Get(m_elsewhere / "out.csv"), "written");
    EXPECT_EQ(m_journal.RemoveAbandoned(), 0);
    EXPECT_EQ(Get(m_elsewhere / "victim"), "keep");
    EXPECT_TRUE(Exists(m_journal.Path()));
  }
}

}  // namespace
}  // namespace vantrel::files
