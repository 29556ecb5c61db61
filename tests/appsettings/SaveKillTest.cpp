// A child process saves in a loop and is killed with SIGKILL at random
// moments: afterwards the file must hold the old record or the new one whole,
// never a mix, and the temporaries of the killed saves must be recognised as
// stale, with nothing else left behind.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/connection/LoginSet.h"
#include "app/shell/Settings.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/TemporaryJournal.h"
#include "tests/appsettings/AppFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// Kills a child process that is still running when the test leaves early.
class ChildProcess {
 public:
  explicit ChildProcess(pid_t pid) : m_pid(pid) {}
  ~ChildProcess() { Kill(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  void Kill() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

 private:
  pid_t m_pid;
};

bool ReadByte(int fd) {
  char byte = 0;
  return read(fd, &byte, 1) == 1;
}

// Runs save(1), save(2), ... in a child that reports every finished save
// through a pipe, and kills it at a random moment within about two saves'
// time after a random number of finished saves.
void KillWhileSaving(std::mt19937& random, const std::function<void(int)>& save) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(pipeFds[0]);
    for (int i = 1;; ++i) {
      save(i);
      if (write(pipeFds[1], "s", 1) != 1) _exit(1);
    }
  }
  close(pipeFds[1]);
  ChildProcess child(pid);
  const int finishedFirst = std::uniform_int_distribution<int>(1, 3)(random);
  for (int i = 0; i < finishedFirst; ++i) ASSERT_TRUE(ReadByte(pipeFds[0]));
  const Clock::time_point start = Clock::now();
  ASSERT_TRUE(ReadByte(pipeFds[0]));
  const auto oneSave = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
  // The moment of the kill is the point of the test, so it is random on purpose.
  std::this_thread::sleep_for(std::chrono::microseconds(
      std::uniform_int_distribution<long long>(0, 2 * oneSave.count())(random)));
  child.Kill();
  close(pipeFds[0]);
}

// The files of folder that are not of the names given.
std::vector<std::string> OtherFiles(const std::string& folder, const std::vector<std::string>& known) {
  std::vector<std::string> others;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
  }
  return others;
}

constexpr int kKills = 30;

class SaveKillTest : public vantrel::test::AppFixture {
 protected:
  // After the kills: what is left besides files are the temporaries and the
  // lock file of killed writers and the journal that records them (perhaps
  // with a rewrite cut short), and a clean-up removes them all at once.
  void ExpectOnlyStaleTemporariesLeft(const std::vector<std::string>& files) {
    const std::string journal(vantrel::files::TemporaryJournal::kFileName);
    for (const std::string& name : OtherFiles(m_home.Path(), files)) {
      EXPECT_TRUE(name == journal || name == journal + ".new" ||
                  (name.starts_with(".") && (name.ends_with(vantrel::files::kTemporarySuffix) ||
                                             name.ends_with(vantrel::files::kLockSuffix))))
          << name;
    }
    vantrel::files::RemoveStaleTemporaries(m_home.Path());
    EXPECT_TRUE(OtherFiles(m_home.Path(), files).empty());
  }
};

CSettings SettingsRecord(int variant) {
  CSettings s;
  s.m_posX = 10 + variant;
  s.m_posY = 20 + variant;
  s.m_width = 800 + variant;
  s.m_height = 600 + variant;
  s.m_leftWidth = 150 + variant;
  s.m_resultHeight = 250 + variant;
  s.m_logTabActive = variant;
  s.m_incrementalSearch = 1 - variant;
  s.m_user = variant == 0 ? "sa" : "ユーザー";
  s.m_password = variant == 0 ? "old password" : "新しいパス";
  s.m_database = variant == 0 ? "master" : "売上";
  s.m_server = variant == 0 ? "(local)" : "ｻｰﾊﾞｰ2";
  return s;
}

auto Fields(const CSettings& s) {
  return std::tie(s.m_posX, s.m_posY, s.m_width, s.m_height, s.m_leftWidth, s.m_resultHeight, s.m_logTabActive,
                  s.m_incrementalSearch, s.m_user, s.m_password, s.m_database, s.m_server);
}

TEST_F(SaveKillTest, SettingsHoldTheOldOrTheNewRecordWhole) {
  const std::string path = m_home / "Vantrel.ini";
  const CSettings records[] = {SettingsRecord(0), SettingsRecord(1)};
  records[0].Save(path);
  std::mt19937 random(60);
  for (int round = 0; round < kKills; ++round) {
    KillWhileSaving(random, [&](int i) { records[i % 2].Save(path); });
    CSettings loaded;
    loaded.Load(path);
    const bool isOld = Fields(loaded) == Fields(records[0]);
    const bool isNew = Fields(loaded) == Fields(records[1]);
    ASSERT_TRUE(isOld || isNew) << "round " << round << ": user " << loaded.m_user << ", server "
                                << loaded.m_server << ", width " << loaded.m_width;
  }
  ExpectOnlyStaleTemporariesLeft({"Vantrel.ini"});
}

TEST_F(SaveKillTest, LoginSetHoldsTheOldOrTheNewSetWhole) {
  const std::string folder = m_home.Path() + "/";
  CLoginSet::Values sets[2];
  sets[0].server = "db-old";
  sets[0].user = "old user";
  sets[0].pass = "old password";
  sets[0].db = "old db";
  sets[1] = {"ODBC", "db-new", "新ユーザー", "new password", "ﾃｽﾄ", 0, "PostgreSQL"};
  ASSERT_TRUE(CLoginSet::Save(folder, "set", sets[0]));
  std::mt19937 random(33);
  for (int round = 0; round < kKills; ++round) {
    KillWhileSaving(random, [&](int i) { CLoginSet::Save(folder, "set", sets[i % 2]); });
    const CLoginSet::Values loaded = CLoginSet::Load(folder, "set");
    ASSERT_TRUE(loaded == sets[0] || loaded == sets[1])
        << "round " << round << ": server " << loaded.server << ", password " << loaded.pass;
  }
  ExpectOnlyStaleTemporariesLeft({"set.lsd"});
}

}  // namespace
