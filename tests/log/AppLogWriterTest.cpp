#include "common/log/AppLogWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using vantrel::applog::LibrarySwitches;

namespace {

// A copy of this program started with VANTREL_TEST_PRINT_LOG_FOLDER set only
// prints the log folder it would use: that is how a copy in an installation's
// layout is looked at.
[[maybe_unused]] const bool g_printOnly = [] {
  if (std::getenv("VANTREL_TEST_PRINT_LOG_FOLDER") == nullptr) return false;
  std::fputs(vantrel::applog::LogFolder().c_str(), stdout);
  std::fflush(stdout);
  std::_Exit(0);
}();

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
  return stamp;
}

// Splits at CR LF; the file must end with one.
std::vector<std::string> Lines(const std::string& content) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(content.substr(start, end - start));
  }
  EXPECT_EQ(start, content.size()) << "content does not end with CR LF";
  return lines;
}

// A fresh VANTREL_HOME per test, switches off before and after.
class AppLogWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vantrel-log-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    m_home = pattern;
    ASSERT_EQ(setenv("VANTREL_HOME", m_home.c_str(), 1), 0);
    SetSwitches(0, 0, 0);
  }
  void TearDown() override {
    SetSwitches(0, 0, 0);
    unsetenv("VANTREL_HOME");
    std::error_code ignored;
    fs::remove_all(m_home, ignored);
  }

  static void SetSwitches(int writer, int appLog, int exceptLog) {
    LibrarySwitches().writer = writer;
    LibrarySwitches().appLog = appLog;
    LibrarySwitches().exceptLog = exceptLog;
  }
  fs::path LogDir() const { return m_home / "Log"; }
  void MakeLogDir() const { fs::create_directory(LogDir()); }

  fs::path m_home;
};

TEST_F(AppLogWriterTest, LogFolderFollowsVantrelHome) {
  EXPECT_EQ(vantrel::applog::LogFolder(), m_home.string() + "/Log/");
  setenv("VANTREL_HOME", (m_home.string() + "/").c_str(), 1);
  EXPECT_EQ(vantrel::applog::LogFolder(), m_home.string() + "/Log/");
}

TEST_F(AppLogWriterTest, ExecutableFolderHoldsThisProgram) {
  const std::string folder = vantrel::applog::ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(fs::exists(folder + program_invocation_short_name));

  unsetenv("VANTREL_HOME");
  EXPECT_EQ(vantrel::applog::LogFolder(), folder + "Log/");
}

// A copy in <prefix>/bin with its libraries in <prefix>/lib/vantrel is an
// installed one: it logs into the user configuration folder, even when (as
// for root) it could write beside itself, unless VANTREL_HOME says otherwise.
TEST_F(AppLogWriterTest, InstalledCopyLogsIntoTheUserConfigFolder) {
  const fs::path prefix = m_home / "usr";
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "lib/vantrel");
  const fs::path copy = prefix / "bin" / program_invocation_short_name;
  fs::copy_file(vantrel::applog::ExecutableFolder() + program_invocation_short_name, copy);
  const std::string config = (m_home / "config").string();

  struct Case {
    const char* name;
    std::string environment;
    std::string expected;
  };
  const Case cases[] = {
      {"xdg", "env -u VANTREL_HOME XDG_CONFIG_HOME=" + config, config + "/vantrel/Log/"},
      {"home", "env -u VANTREL_HOME -u XDG_CONFIG_HOME HOME=" + m_home.string(), m_home.string() + "/.config/vantrel/Log/"},
      {"vantrel home", "env VANTREL_HOME=" + config + " XDG_CONFIG_HOME=/elsewhere", config + "/Log/"},
  };
  for (const Case& c : cases) {
    const std::string command = c.environment + " VANTREL_TEST_PRINT_LOG_FOLDER=1 " + copy.string();
    FILE* output = ::popen(command.c_str(), "r");
    ASSERT_NE(output, nullptr) << c.name;
    std::string printed;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, output) != nullptr) printed += buffer;
    EXPECT_EQ(::pclose(output), 0) << c.name;
    EXPECT_EQ(printed, c.expected) << c.name;
  }
}

// A line needs the writer switch and the switch of its own log.
TEST_F(AppLogWriterTest, SwitchesDecideWhichFilesAreWritten) {
  struct Case {
    int writer, appLog, exceptLog;
    bool appFile, exceptFile;
  };
  const Case cases[] = {
      {0, 0, 0, false, false}, {0, 1, 1, false, false}, {1, 0, 0, false, false},
      {1, 1, 0, true, false},  {1, 0, 1, false, true},  {1, 1, 1, true, true},
  };
  MakeLogDir();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "writer " << c.writer << " app " << c.appLog << " except " << c.exceptLog);
    fs::remove(LogDir() / "AppLog.txt");
    fs::remove(LogDir() / "ExceptionLog.txt");
    SetSwitches(c.writer, c.appLog, c.exceptLog);
    vantrel::applog::WriteAppLog("app");
    vantrel::applog::WriteExceptionLog("except");
    EXPECT_EQ(fs::exists(LogDir() / "AppLog.txt"), c.appFile);
    EXPECT_EQ(fs::exists(LogDir() / "ExceptionLog.txt"), c.exceptFile);
    if (c.appFile) {
      EXPECT_NE(ReadAll(LogDir() / "AppLog.txt").find(" : app\r\n"), std::string::npos);
    }
    if (c.exceptFile) {
      EXPECT_NE(ReadAll(LogDir() / "ExceptionLog.txt").find(" : except\r\n"), std::string::npos);
    }
  }
}

TEST_F(AppLogWriterTest, WithoutLogFolderNothingIsCreated) {
  SetSwitches(1, 1, 1);
  vantrel::applog::WriteAppLog("app");
  vantrel::applog::WriteExceptionLog("except");
  EXPECT_FALSE(fs::exists(LogDir()));
  EXPECT_TRUE(fs::is_empty(m_home));
}

TEST_F(AppLogWriterTest, NullArgumentsWriteNothing) {
  MakeLogDir();
  SetSwitches(1, 1, 1);
  const std::string path = (LogDir() / "AppLog.txt").string();
  vantrel::applog::WriteLogLine(nullptr, "text");
  vantrel::applog::WriteLogLine(path.c_str(), nullptr);
  vantrel::applog::WriteAppLog(nullptr);
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(AppLogWriterTest, LinesAreAppendedInOrderAndExistingContentIsKept) {
  MakeLogDir();
  const fs::path file = LogDir() / "AppLog.txt";
  std::ofstream(file, std::ios::binary) << "earlier line\r\n";
  SetSwitches(1, 1, 0);

  const std::string before = Now();
  vantrel::applog::WriteAppLog("abc");
  vantrel::applog::WriteAppLog("第二行");
  const std::string after = Now();

  const std::vector<std::string> lines = Lines(ReadAll(file));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "earlier line");
  const std::regex format(R"((\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}) : (.*))");
  const char* texts[] = {"abc", "第二行"};
  for (int i = 0; i < 2; ++i) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[i + 1], match, format)) << lines[i + 1];
    // The stamp format sorts as text, so the local time lies between the two readings.
    EXPECT_LE(before, match[1].str());
    EXPECT_LE(match[1].str(), after);
    EXPECT_EQ(match[2].str(), texts[i]);
  }
}

// The file holds CR LF line ends only, whatever line ends the text brings.
TEST_F(AppLogWriterTest, LineEndsInTheTextBecomeCrLf) {
  MakeLogDir();
  SetSwitches(1, 1, 0);
  vantrel::applog::WriteAppLog("one\ntwo\r\nthree");
  const std::string content = ReadAll(LogDir() / "AppLog.txt");
  EXPECT_NE(content.find(" : one\r\ntwo\r\nthree\r\n"), std::string::npos) << content;
  EXPECT_EQ(content.find("\r\r"), std::string::npos);
}

TEST_F(AppLogWriterTest, ConcurrentWritersNeverInterleaveInsideALine) {
  MakeLogDir();
  SetSwitches(1, 1, 0);
  constexpr int kThreads = 8;
  constexpr int kLinesPerThread = 300;
  // Long texts, so that a split write would show as a broken line.
  const std::string filler(500, 'x');

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &filler] {
      for (int n = 0; n < kLinesPerThread; ++n) {
        const std::string text = "t" + std::to_string(t) + " n" + std::to_string(n) + " " + filler;
        vantrel::applog::WriteAppLog(text.c_str());
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }

  const std::vector<std::string> lines = Lines(ReadAll(LogDir() / "AppLog.txt"));
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLinesPerThread));
  const std::regex stampFormat(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} : )");
  std::vector<int> next(kThreads, 0);
  for (const std::string& line : lines) {
    ASSERT_GT(line.size(), 22u);
    ASSERT_TRUE(std::regex_match(line.substr(0, 22), stampFormat)) << line.substr(0, 80);
    int t = -1;
    int n = -1;
    int consumed = 0;
    ASSERT_EQ(std::sscanf(line.c_str() + 22, "t%d n%d %n", &t, &n, &consumed), 2) << line.substr(0, 80);
    EXPECT_EQ(line.substr(22 + consumed), filler) << line.substr(0, 80);
    ASSERT_GE(t, 0);
    ASSERT_LT(t, kThreads);
    // Each thread's lines arrive complete and in its own order.
    EXPECT_EQ(n, next[t]);
    next[t] = n + 1;
  }
}

}  // namespace

namespace {

// Something else at the log's path: a FIFO without a reader would block the
// open for ever, one with a reader would swallow lines, and a link would
// send them into another file. None of them is written to or waited on.
TEST_F(AppLogWriterTest, LogPathHoldingSomethingElseIsLeftAlone) {
  MakeLogDir();
  const fs::path log = LogDir() / "AppLog.txt";
  const fs::path victim = m_home / "victim.txt";
  const struct {
    const char* what;
    bool fifo;
  } cases[] = {{"FIFO", true}, {"link", false}};
  SetSwitches(1, 1, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(log);
    std::ofstream(victim, std::ios::binary) << "keep";
    if (c.fifo) {
      ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
    } else {
      fs::create_symlink(victim, log);
    }
    alarm(30);  // ends the program instead of hanging when the open blocks
    vantrel::applog::WriteAppLog("line");
    alarm(0);
    EXPECT_EQ(ReadAll(victim), "keep");
    EXPECT_TRUE(fs::exists(fs::symlink_status(log)));
  }
  // With a reader on the FIFO the open succeeds; still no line goes into it.
  fs::remove(log);
  ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
  const int reader = open(log.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  vantrel::applog::WriteAppLog("line");
  char byte = 0;
  EXPECT_LE(read(reader, &byte, 1), 0);
  close(reader);
}

}  // namespace
