/*
 * Tests a named event that processes share through a lock file in a runtime folder. The event
 * reads as set while any NamedEvent of that name, in this or another process, holds it through
 * Set; Reset, destruction or the end of the holding process lets go. Most tests use a fixture that
 * points VANTREL_RUNTIME_DIR at a fresh temporary folder, so lock files land there. Other tests
 * cover how the runtime folder is chosen, the private /tmp fallback, the refusal of a FIFO or link
 * at the lock path, and the program's shared execute event.
 */
#include "platform/core/NamedEvent.h"

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/core/ExecuteEvent.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace vantrel::platform {
namespace {

class NamedEventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An empty path would point the override at an empty string, so the test stops before any
    // event is made.
    ASSERT_FALSE(m_folder.Path().empty());
    m_environment.Set("VANTREL_RUNTIME_DIR", m_folder.Path());
  }

  test::TempFolder m_folder;
  test::ScopedEnvironment m_environment;
};

TEST_F(NamedEventTest, SetResetInOneProcess) {
  NamedEvent event("TEST_EVENT");
  NamedEvent sameName("TEST_EVENT");
  NamedEvent otherName("OTHER_EVENT");
  EXPECT_EQ(event.LockPath(), m_folder / "TEST_EVENT.lock");
  EXPECT_FALSE(event.IsSet());
  EXPECT_FALSE(std::filesystem::exists(event.LockPath()));  // nothing on disk before Set

  ASSERT_TRUE(event.Set());
  // A second Set on the same object still succeeds, yet the single Reset below clears it: holds
  // are counted per object, not per call.
  ASSERT_TRUE(event.Set());
  EXPECT_TRUE(event.IsSet());
  EXPECT_TRUE(sameName.IsSet());
  EXPECT_FALSE(otherName.IsSet());

  event.Reset();
  EXPECT_FALSE(event.IsSet());
  EXPECT_FALSE(sameName.IsSet());
  event.Reset();
  EXPECT_FALSE(event.IsSet());
}

TEST_F(NamedEventTest, SetWhileAnyHolderRemains) {
  NamedEvent first("TEST_EVENT");
  NamedEvent second("TEST_EVENT");
  ASSERT_TRUE(first.Set());
  ASSERT_TRUE(second.Set());
  // The event stays set because second still holds it.
  first.Reset();
  EXPECT_TRUE(first.IsSet());
  second.Reset();
  EXPECT_FALSE(first.IsSet());
}

TEST_F(NamedEventTest, DestructionReleasesTheHold) {
  NamedEvent observer("TEST_EVENT");
  {
    NamedEvent event("TEST_EVENT");
    ASSERT_TRUE(event.Set());
    EXPECT_TRUE(observer.IsSet());
  }
  EXPECT_FALSE(observer.IsSet());
}

// The child sets the event, the parent sees it, and a child killed while it
// holds the event leaves it unset.
TEST_F(NamedEventTest, KilledProcessLeavesEventUnset) {
  int fds[2];
  // The pipe makes the parent wait until the child has called Set, so the IsSet check below does
  // not race the child.
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    NamedEvent event("TEST_EVENT");
    const char ready = event.Set() ? 'y' : 'n';
    if (write(fds[1], &ready, 1) != 1) _exit(1);
    // The child holds the event until SIGKILL, so no destructor or Reset runs; only the end of the
    // process can release it.
    for (;;) pause();
  }
  close(fds[1]);
  char ready = 0;
  ASSERT_EQ(read(fds[0], &ready, 1), 1);
  close(fds[0]);
  NamedEvent event("TEST_EVENT");
  EXPECT_EQ(ready, 'y');
  EXPECT_TRUE(event.IsSet());

  ASSERT_EQ(kill(pid, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_FALSE(event.IsSet());
  ASSERT_TRUE(event.Set());  // and it can be set again
}

TEST_F(NamedEventTest, OtherProcessSeesOurEvent) {
  NamedEvent event("TEST_EVENT");
  ASSERT_TRUE(event.Set());
  const auto childSees = [] {
    const pid_t pid = fork();
    // Exit code 1 means the child saw the event set; _exit leaves the parent's copied objects
    // undestroyed in the child.
    if (pid == 0) _exit(NamedEvent("TEST_EVENT").IsSet() ? 1 : 0);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
  };
  EXPECT_TRUE(childSees());
  event.Reset();
  EXPECT_FALSE(childSees());
}

// A FIFO or a link at the event's lock path is never waited on (the editor
// asks from the UI thread) nor written through: the event cannot be set and
// reads as unset.
TEST_F(NamedEventTest, LockPathHoldingSomethingElseNeverBlocks) {
  const std::string target = m_folder / "elsewhere";
  const struct {
    const char* what;
    void (*make)(const std::string& path, const std::string& target);
  } cases[] = {
      {"FIFO", [](const std::string& path, const std::string&) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
      {"link", [](const std::string& path, const std::string& to) { std::filesystem::create_symlink(to, path); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NamedEvent event("TEST_EVENT");
    // The FIFO from the first case is still there when the link case runs, so it is removed before
    // make creates the new entry.
    std::filesystem::remove(event.LockPath());
    c.make(event.LockPath(), target);
    // If an open blocks on the FIFO, the default SIGALRM action ends the program.
    alarm(30);  // ends the program instead of hanging when an open blocks
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.Set());
    EXPECT_FALSE(event.IsSet());
    alarm(0);
    // The link's target never appears, so nothing was written through the link.
    EXPECT_FALSE(std::filesystem::exists(target));
  }
}

TEST(NamedEventFolderTest, RuntimeFolderChoice) {
  test::TempFolder folder;
  const std::string fallback = "/tmp/vantrel-" + std::to_string(getuid());
  struct Case {
    const char* name;
    std::optional<std::string> overridden;
    std::optional<std::string> xdg;
    std::string expected;
  };
  // A trailing slash is dropped from the result, the override wins over XDG_RUNTIME_DIR, and a
  // relative or missing XDG folder falls back to /tmp/vantrel-<uid>.
  const Case cases[] = {
      {"override", folder.Path() + "/", folder.Path(), folder.Path()},
      {"xdg runtime", std::nullopt, folder.Path() + "/", folder.Path()},
      {"relative xdg", std::nullopt, "run", fallback},
      {"missing xdg folder", std::nullopt, folder / "missing", fallback},
      {"nothing", std::nullopt, std::nullopt, fallback},
  };
  for (const Case& c : cases) {
    test::ScopedEnvironment environment;
    environment.Set("VANTREL_RUNTIME_DIR", c.overridden);
    environment.Set("XDG_RUNTIME_DIR", c.xdg);
    EXPECT_EQ(NamedEvent::RuntimeFolder(), c.expected) << c.name;
  }
}

TEST(NamedEventFolderTest, TmpFallbackIsPrivate) {
  const std::string fallback = "/tmp/vantrel-" + std::to_string(getuid());
  // The pid in the name keeps runs that share /tmp from using the same lock file.
  const std::string name = "TEST_EVENT_" + std::to_string(getpid());
  NamedEvent event(name, fallback);
  ASSERT_TRUE(event.Set());
  struct stat info {};
  ASSERT_EQ(lstat(fallback.c_str(), &info), 0);
  // The 07777 mask keeps the setuid, setgid and sticky bits, so the folder must be exactly 0700.
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  EXPECT_EQ(info.st_uid, getuid());
  EXPECT_TRUE(event.IsSet());
  event.Reset();
  std::filesystem::remove(event.LockPath());
}

TEST_F(NamedEventTest, ProgramExecuteEvent) {
  NamedEvent& event = ExecuteEvent();
  // Each call returns the same object.
  EXPECT_EQ(&event, &ExecuteEvent());
  EXPECT_EQ(event.LockPath(), m_folder / "VANTREL_SQL_EXECUTE_EVENT.lock");
  EXPECT_FALSE(event.IsSet());
  ASSERT_TRUE(event.Set());
  // A fresh event made from kExecuteEventName sees the hold, so both use the same lock file.
  EXPECT_TRUE(NamedEvent(kExecuteEventName).IsSet());
  event.Reset();
  EXPECT_FALSE(NamedEvent(kExecuteEventName).IsSet());
}

}  // namespace
}  // namespace vantrel::platform
