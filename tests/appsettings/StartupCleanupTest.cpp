#include <ctime>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/shell/TolvaneApp.h"
#include "platform/core/AtomicFile.h"
#include "tests/appsettings/AppFixture.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

namespace {

class StartupCleanupTest : public vantrel::test::AppFixture {
 protected:
  static void SetUpTestSuite() { vantrel::test::QtTestApp::Create(); }
  static void TearDownTestSuite() { vantrel::test::QtTestApp::Destroy(); }

  StartupCleanupTest() { m_environment.Set("VANTREL_RUNTIME_DIR", m_runtime.Path()); }

  // A file of the base folder whose last change lies secondsAgo in the past.
  void AddFile(const std::string& name, std::time_t secondsAgo) {
    m_home.AddFile(name);
    const timespec times[2] = {{std::time(nullptr) - secondsAgo, 0}, {std::time(nullptr) - secondsAgo, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (m_home / name).c_str(), times, 0), 0);
  }

  vantrel::test::TempFolder m_runtime;
};

// Saves killed earlier left temporaries in the base folder: the next start
// removes those whose writer is gone, and nothing else.
TEST_F(StartupCleanupTest, StartRemovesTemporariesOfKilledSaves) {
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  const std::string suffix(vantrel::files::kTemporarySuffix);
  const std::string killed = ".Vantrel.ini." + std::to_string(ended) + "-1" + suffix;
  const std::string justWritten = ".SQLHistory.dat." + std::to_string(ended) + "-2" + suffix;
  AddFile(killed, 120);
  AddFile(justWritten, 0);
  AddFile("notes" + suffix, 3600);
  AddFile("Vantrel.ini", 3600);

  CTolvaneApp app;
  ASSERT_TRUE(app.InitInstance());
  app.ExitInstance();

  EXPECT_FALSE(std::filesystem::exists(m_home / killed));
  EXPECT_TRUE(std::filesystem::exists(m_home / justWritten));
  EXPECT_TRUE(std::filesystem::exists(m_home / ("notes" + suffix)));
  EXPECT_TRUE(std::filesystem::exists(m_home / "Vantrel.ini"));
}

}  // namespace
