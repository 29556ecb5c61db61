#include "platform/core/ProtectedData.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/core/AtomicFile.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

// Assertions compare passwords with EXPECT_TRUE, never EXPECT_EQ, so that no
// password text reaches the test output even when a case fails.

namespace vantrel::protect {
namespace {

class ProtectedDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_folder.Path().empty());
    m_environment.Set("XDG_CONFIG_HOME", m_folder.Path());
  }

  std::string ConfigFolder() const { return m_folder / "vantrel"; }

  static std::string ProtectOrFail(const std::string& plain) {
    std::string stored;
    EXPECT_TRUE(ProtectText(plain, stored));
    return stored;
  }

  test::TempFolder m_folder;
  test::ScopedEnvironment m_environment;
};

unsigned ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST_F(ProtectedDataTest, RoundTrip) {
  const std::string cases[] = {"secret", "", "パスワード日本語ﾊﾟｽ", std::string("a\0b", 3), std::string(300, 'x')};
  for (const std::string& plain : cases) {
    const std::string stored = ProtectOrFail(plain);
    EXPECT_TRUE(stored.starts_with("ENC1:"));
    EXPECT_TRUE(plain.empty() || stored.find(plain) == std::string::npos);
    std::string back = "junk";
    EXPECT_TRUE(UnprotectText(stored, back));
    EXPECT_TRUE(back == plain) << "case of length " << plain.size();
  }
  // A fresh nonce each time: equal passwords do not give equal values.
  EXPECT_NE(ProtectOrFail("same"), ProtectOrFail("same"));
}

TEST_F(ProtectedDataTest, KeyFileIsPrivateAndMadeOnFirstProtect) {
  const std::string keyPath = KeyFilePath();
  EXPECT_EQ(keyPath, ConfigFolder() + "/protect.key");
  std::string plain;
  // Reading a protected value never creates a key.
  EXPECT_FALSE(UnprotectText("ENC1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", plain));
  EXPECT_FALSE(std::filesystem::exists(keyPath));

  ProtectOrFail("x");
  EXPECT_EQ(ModeOf(ConfigFolder()), 0700u);
  EXPECT_EQ(ModeOf(keyPath), 0600u);
  EXPECT_EQ(std::filesystem::file_size(keyPath), 32u);
  // Only the key file: the temporary it was made under is gone.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(ConfigFolder())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"protect.key"});
}

TEST_F(ProtectedDataTest, PlainValuesOfOlderFilesAreAccepted) {
  const std::string cases[] = {"plainpass", "", "日本語のパスワード", "enc1:lowercase is not the prefix"};
  for (const std::string& stored : cases) {
    std::string plain = "junk";
    EXPECT_TRUE(UnprotectText(stored, plain));
    EXPECT_TRUE(plain == stored);
  }
  EXPECT_FALSE(std::filesystem::exists(KeyFilePath()));
}

TEST_F(ProtectedDataTest, DamagedValuesGiveEmptyAndFalse) {
  const std::string good = ProtectOrFail("secret");
  std::string tampered = good;
  tampered[10] = tampered[10] == 'A' ? 'B' : 'A';

  // A value protected with another user's key.
  std::string foreign;
  {
    test::TempFolder otherFolder;
    test::ScopedEnvironment otherUser;
    otherUser.Set("XDG_CONFIG_HOME", otherFolder.Path());
    foreign = ProtectOrFail("secret");
  }

  struct Case {
    const char* name;
    std::string stored;
  };
  const Case cases[] = {
      {"prefix only", "ENC1:"},
      {"not base64", "ENC1:!!!!????"},
      {"base64 of too few bytes", "ENC1:AAAAAAAAAAAAAA=="},
      {"tampered", tampered},
      {"truncated", good.substr(0, good.size() - 4)},
      {"trailing garbage", good + "AAAA"},
      {"embedded space", good.substr(0, 12) + " " + good.substr(12)},
      {"another key", foreign},
  };
  for (const Case& c : cases) {
    std::string plain = "junk";
    EXPECT_FALSE(UnprotectText(c.stored, plain)) << c.name;
    EXPECT_TRUE(plain.empty()) << c.name;
  }
}

TEST_F(ProtectedDataTest, DamagedKeyFileIsNeverReplaced) {
  ASSERT_TRUE(std::filesystem::create_directories(ConfigFolder()));
  ASSERT_TRUE(files::WriteFileAtomic(KeyFilePath(), "short"));
  std::string stored = "unchanged";
  EXPECT_FALSE(ProtectText("secret", stored));
  EXPECT_EQ(stored, "unchanged");
  std::string content;
  ASSERT_TRUE(files::ReadWholeFile(KeyFilePath(), content));
  EXPECT_EQ(content, "short");
}

// A FIFO at the key's path is refused at once, like a damaged key, and stays.
TEST_F(ProtectedDataTest, FifoAtKeyPathNeverBlocks) {
  const std::string stored = ProtectOrFail("secret");
  ASSERT_EQ(unlink(KeyFilePath().c_str()), 0);
  ASSERT_EQ(mkfifo(KeyFilePath().c_str(), 0600), 0);
  alarm(30);  // ends the program instead of hanging when an open blocks
  std::string plain = "junk";
  EXPECT_FALSE(UnprotectText(stored, plain));
  EXPECT_TRUE(plain.empty());
  std::string again = "unchanged";
  EXPECT_FALSE(ProtectText("x", again));
  EXPECT_EQ(again, "unchanged");
  alarm(0);
  struct stat info {};
  ASSERT_EQ(lstat(KeyFilePath().c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// A key that others could read is narrowed to its owner before use (and
// reported once); a key owned by someone else is never used.
TEST_F(ProtectedDataTest, KeyFileOthersCouldReadIsNarrowedOrRefused) {
  const std::string stored = ProtectOrFail("secret");
  TakeKeyTightenedNotice();
  std::string plain;

  ASSERT_EQ(chmod(KeyFilePath().c_str(), 0644), 0);
  EXPECT_TRUE(UnprotectText(stored, plain));
  EXPECT_EQ(ModeOf(KeyFilePath()), 0600u);
  EXPECT_TRUE(TakeKeyTightenedNotice());
  EXPECT_FALSE(TakeKeyTightenedNotice());
  EXPECT_TRUE(UnprotectText(stored, plain));
  EXPECT_FALSE(TakeKeyTightenedNotice());

  if (geteuid() != 0) GTEST_SKIP() << "giving the key to another user needs root";
  ASSERT_EQ(chown(KeyFilePath().c_str(), 65534, static_cast<gid_t>(-1)), 0);
  EXPECT_FALSE(UnprotectText(stored, plain));
  std::string again = "unchanged";
  EXPECT_FALSE(ProtectText("x", again));
  EXPECT_EQ(again, "unchanged");
}

// Several copies starting at once agree on one key, and a value protected by
// one process opens in another (and after a reload).
TEST_F(ProtectedDataTest, ProcessesShareOneKey) {
  constexpr int kChildren = 6;
  struct Child {
    pid_t pid;
    int readEnd;
  };
  std::vector<Child> children;
  for (int i = 0; i < kChildren; ++i) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      std::string stored;
      const bool ok = ProtectText("child " + std::to_string(i), stored);
      const bool sent = ok && write(fds[1], stored.data(), stored.size()) == static_cast<ssize_t>(stored.size());
      _exit(sent ? 0 : 1);
    }
    close(fds[1]);
    children.push_back({pid, fds[0]});
  }
  for (int i = 0; i < kChildren; ++i) {
    std::string stored;
    char buffer[256];
    for (ssize_t n; (n = read(children[i].readEnd, buffer, sizeof buffer)) > 0;) stored.append(buffer, n);
    close(children[i].readEnd);
    int status = 0;
    ASSERT_EQ(waitpid(children[i].pid, &status, 0), children[i].pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child " << i;
    std::string plain;
    EXPECT_TRUE(UnprotectText(stored, plain)) << "child " << i;
    EXPECT_TRUE(plain == "child " + std::to_string(i)) << "child " << i;
  }
}

}  // namespace
}  // namespace vantrel::protect
