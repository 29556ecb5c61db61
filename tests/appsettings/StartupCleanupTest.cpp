#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/browser/ExportFile.h"
#include "app/shell/TolvaneApp.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/SafeOpen.h"
#include "platform/core/TemporaryJournal.h"
#include "platform/core/WriterRecord.h"
#include "tests/appsettings/AppFixture.h"
#include "tests/support/FolderFiles.h"
#include "tests/support/KillMidway.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"

namespace {

using vantrel::test::Exists;
using vantrel::test::NamesIn;
using vantrel::files::TemporaryJournal;

// The record of a process that has ended.
vantrel::files::WriterRecord EndedWriter() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  vantrel::files::WriterRecord writer = vantrel::files::CurrentWriter();
  writer.pid = child;
  return writer;
}

class StartupCleanupTest : public vantrel::test::AppFixture {
 protected:
  static void SetUpTestSuite() { vantrel::test::QtTestApp::Create(); }
  static void TearDownTestSuite() { vantrel::test::QtTestApp::Destroy(); }

  StartupCleanupTest() { m_environment.Set("VANTREL_RUNTIME_DIR", m_runtime.Path()); }

  void StartAndExit() {
    CTolvaneApp app;
    ASSERT_TRUE(app.InitInstance());
    app.ExitInstance();
  }

  // A child process exports a large table to target and is killed halfway.
  static void KillWhileExporting(const std::string& target) {
    vantrel::test::KillMidway([&](const std::function<void()>& here) {
      CExportFile file;
      std::string error;
      if (!file.Open(target, &error)) return;
      const std::string rows(4096, 'x');
      for (int i = 0; i < 512; ++i) {
        if (!file.Write(rows + "\r\n", &error)) return;
      }
      here();
    });
  }

  vantrel::test::TempFolder m_runtime;
  vantrel::test::TempFolder m_exports;
};

// The start removes temporaries of the program's naming that the journal
// records and whose writer is gone; files that merely look alike stay.
TEST_F(StartupCleanupTest, StartRemovesOnlyRecordedTemporariesOfGoneWriters) {
  const vantrel::files::WriterRecord ended = EndedWriter();
  const std::string suffix(vantrel::files::kTemporarySuffix);
  const std::string killed = ".Vantrel.ini." + std::to_string(ended.pid) + "-1" + suffix;
  const std::string unrecorded = ".SQLHistory.dat." + std::to_string(ended.pid) + "-2" + suffix;
  const std::vector<std::string> kept = {unrecorded, ".bashrc.tmp12345", ".profile.tmp7", "notes" + suffix,
                                         "Vantrel.ini"};
  for (const std::string& name : kept) m_home.AddFile(name);
  m_home.AddFile(killed);
  ASSERT_TRUE(TemporaryJournal(JournalPath()).Add(m_home / killed, ended));

  StartAndExit();

  EXPECT_FALSE(Exists(m_home / killed));
  for (const std::string& name : kept) EXPECT_TRUE(Exists(m_home / name)) << name;
  EXPECT_FALSE(Exists(JournalPath()));
}

// Exports killed halfway leave large temporaries beside their target, in a
// folder of the user's choice: each next export to that folder, or the next
// start, removes them, so no more than the last one is ever left.
TEST_F(StartupCleanupTest, KilledExportsAreRemovedByTheNextStartOrExport) {
  const struct {
    const char* when;
    std::function<void()> next;
  } cases[] = {
      {"next start", [this] { StartAndExit(); }},
      {"next export",
       [this] {
         CExportFile file;
         std::string error;
         ASSERT_TRUE(file.Open(m_exports / "table.csv", &error)) << error;
         ASSERT_TRUE(file.Write("\"a\",\r\n", &error)) << error;
         ASSERT_TRUE(file.Commit(&error)) << error;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    std::filesystem::remove(m_exports / "table.csv");
    for (int i = 0; i < 4; ++i) KillWhileExporting(m_exports / "table.csv");
    ASSERT_EQ(NamesIn(m_exports.Path()).size(), 1u);
    c.next();
    const std::vector<std::string> left = NamesIn(m_exports.Path());
    EXPECT_TRUE(left.empty() || left == std::vector<std::string>{"table.csv"}) << left.size() << " files left";
    EXPECT_FALSE(Exists(JournalPath()));
  }
}

// A FIFO where the program looks for lock files never stops the window from
// appearing or the settings from being saved; one at the settings lock is
// reported, and neither is removed.
TEST_F(StartupCleanupTest, FifosAtLockPathsNeverBlock) {
  vantrel::test::ScriptedDialogs dialogs;
  const std::string otherPipe = m_home / (".pipe" + std::string(vantrel::files::kLockSuffix));
  const std::string settingsLock = vantrel::files::UpdateLock::LockPathOf(m_home / "Vantrel.ini");
  ASSERT_EQ(mkfifo(otherPipe.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(settingsLock.c_str(), 0600), 0);

  alarm(60);  // ends the program instead of hanging when an open blocks
  CTolvaneApp app;
  const bool started = app.InitInstance();
  app.Settings().m_user = "保存されたユーザー";
  app.SaveSettings();
  app.ExitInstance();
  alarm(0);

  ASSERT_TRUE(started);
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text, vantrel::files::NotRegularFileMessage(settingsLock));
  EXPECT_TRUE(Exists(otherPipe));
  EXPECT_TRUE(Exists(settingsLock));
  CSettings saved;
  saved.Load(m_home / "Vantrel.ini");
  EXPECT_EQ(saved.m_user, "保存されたユーザー");
}

// A fresh account has no base folder yet: the start makes it, and its sql
// folder, private to the user, and the end of the run saves into it.
TEST_F(StartupCleanupTest, StartCreatesAPrivateBaseFolder) {
  const std::string base = m_home / "fresh/vantrel";
  m_environment.Set("VANTREL_HOME", base);
  StartAndExit();
  for (const std::string& folder : {m_home / "fresh", base, base + "/sql"}) {
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0) << folder;
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << folder;
    EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
  }
  EXPECT_TRUE(Exists(base + "/Vantrel.ini"));
}

}  // namespace
