/*
 * Checks how CAbstractWnd::SaveExceptLog sends a caught exception to one of three overridable
 * hooks by its type, and when it appends a timestamped line to Log/ExceptionLog.txt under the
 * folder named by VANTREL_HOME. LoggingWnd plays the window: it records which hook ran and with
 * what text, and each test sets the hook's answer, a replacement text or a throw. Before each test
 * the fixture points VANTREL_HOME at a fresh temporary folder with a Log subfolder. The last test
 * applies the same switches to the application log line written when a toolbar image fails to
 * load.
 */
#include <filesystem>
#include <ios>
#include <new>
#include <regex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include <QToolBar>

#include "controls/AbstractWnd.h"
#include "controls/ControlLog.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ReadFile.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

using vantrel::test::ReadFile;
using vantrel::test::TempFolder;

namespace {

// Records which hook ran with which text, and answers with m_answer.
class LoggingWnd : public CAbstractWnd {
 public:
  using CAbstractWnd::SaveExceptLog;

  std::string m_hook;
  std::string m_message;
  // Every hook returns this value; HooksDecideWhatIsWritten shows 0 keeps the line out of the file
  // and 1 lets it through.
  int m_answer = 1;
  std::string m_replacement;
  bool m_throw = false;

 protected:
  int OnFileExceptionLog(const std::exception&, std::string& message) override { return Record("file", message); }
  int OnMemoryExceptionLog(const std::exception&, std::string& message) override {
    return Record("memory", message);
  }
  int OnExceptionLog(const std::exception&, std::string& message) override { return Record("other", message); }

 private:
  // The hook name and message are stored before any throw or edit, so a test can still see which
  // hook ran when m_throw is set. A non-empty m_replacement overwrites the caller's message
  // through the reference, and the written line then carries the new text.
  int Record(const char* hook, std::string& message) {
    m_hook = hook;
    m_message = message;
    if (m_throw) throw std::runtime_error("hook failed");
    if (!m_replacement.empty()) message = m_replacement;
    return m_answer;
  }
};

// Each test logs into its own base folder, with the library's switches back
// off afterwards.
class ControlLogTest : public ::testing::Test {
 protected:
  // The variable is set before anything logs, so the log path lands in this test's folder. The Log
  // folder has to be made here because NoLogFolderMeansNoFile shows that SaveExceptLog does not
  // create it.
  void SetUp() override {
    m_environment.Set("VANTREL_HOME", m_home.Path());
    m_home.AddFolder("Log");
  }
  void TearDown() override { SetControlLogSwitches(0, 0, 0); }

  std::string ExceptionLog() const { return ReadFile(m_home / "Log/ExceptionLog.txt"); }
  bool ExceptionLogExists() const { return std::filesystem::exists(m_home / "Log/ExceptionLog.txt"); }

  // Declared before m_environment, so it is built first for SetUp and destroyed after the variable
  // is restored.
  TempFolder m_home;
  vantrel::test::ScopedEnvironment m_environment;
  LoggingWnd m_wnd;
};

TEST_F(ControlLogTest, EachKindOfExceptionReachesItsHook) {
  struct Case {
    const char* name;
    std::exception_ptr exception;
    const char* hook;
  };
  // filesystem_error and ios_base::failure both derive from std::system_error, yet the busy-device
  // system_error goes to the "other" hook, so the split is not by base class alone.
  // bad_array_new_length derives from bad_alloc and lands with it.
  const std::vector<Case> cases = {
      {"filesystem error",
       std::make_exception_ptr(std::filesystem::filesystem_error("cannot open", std::make_error_code(std::errc::io_error))),
       "file"},
      {"stream failure", std::make_exception_ptr(std::ios_base::failure("stream broke")), "file"},
      {"out of memory", std::make_exception_ptr(std::bad_alloc()), "memory"},
      {"array too long", std::make_exception_ptr(std::bad_array_new_length()), "memory"},
      {"system error of no file", std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::device_or_resource_busy))),
       "other"},
      {"runtime error", std::make_exception_ptr(std::runtime_error("went wrong")), "other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // Rethrowing gives a real catch through const std::exception&, the form SaveExceptLog
      // receives.
      std::rethrow_exception(c.exception);
    } catch (const std::exception& e) {
      m_wnd.SaveExceptLog(e);
      EXPECT_EQ(m_wnd.m_hook, c.hook);
      // The hook sees the exception's what() text unchanged when that text is short.
      EXPECT_EQ(m_wnd.m_message, e.what());
    }
  }
  // The switches start off: no hook answer leads to a file.
  EXPECT_FALSE(ExceptionLogExists());
}

TEST_F(ControlLogTest, LinesAreAppendedOnlyWithBothSwitchesOn) {
  struct Case {
    int writer;
    int appLog;
    int exceptLog;
    bool written;
  };
  // Among these cases only writer 1 with exceptLog 1 writes a file; {1, 1, 0} shows the middle
  // switch alone is not enough. The loop ends with the switches at 1, 0, 1, which the append check
  // below relies on.
  const std::vector<Case> cases = {
      {0, 0, 0, false}, {1, 0, 0, false}, {0, 0, 1, false}, {1, 1, 0, false}, {1, 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.writer << c.appLog << c.exceptLog);
    // The file is removed each round so that its existence reflects only this round's call.
    std::filesystem::remove(m_home / "Log/ExceptionLog.txt");
    SetControlLogSwitches(c.writer, c.appLog, c.exceptLog);
    m_wnd.SaveExceptLog(std::runtime_error("boom"));
    EXPECT_EQ(ExceptionLogExists(), c.written);
  }

  // An existing file keeps its content; lines follow in order.
  std::filesystem::remove(m_home / "Log/ExceptionLog.txt");
  m_home.AddFile("Log/ExceptionLog.txt", "old line\r\n");
  m_wnd.SaveExceptLog(std::runtime_error("first"));
  m_wnd.SaveExceptLog(std::runtime_error("二番目"));
  // Each appended line is a "YYYY/MM/DD HH:MM:SS" stamp, then " : ", the message and CRLF; the
  // non-ASCII message must match its UTF-8 bytes exactly.
  const std::regex expected(
      "old line\r\n"
      "\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d : first\r\n"
      "\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d : 二番目\r\n");
  EXPECT_TRUE(std::regex_match(ExceptionLog(), expected)) << ExceptionLog();
}

TEST_F(ControlLogTest, HooksDecideWhatIsWritten) {
  SetControlLogSwitches(1, 1, 1);
  // The switches are on, so the hook's answer of 0 is the only thing keeping the line out.
  m_wnd.m_answer = 0;
  m_wnd.SaveExceptLog(std::runtime_error("kept back"));
  EXPECT_FALSE(ExceptionLogExists());

  m_wnd.m_answer = 1;
  m_wnd.m_replacement = "edited";
  m_wnd.SaveExceptLog(std::runtime_error("original"));
  EXPECT_NE(ExceptionLog().find(" : edited\r\n"), std::string::npos);
  EXPECT_EQ(ExceptionLog().find("original"), std::string::npos);

  // A hook that throws costs the line, never the caller.
  m_wnd.m_throw = true;
  EXPECT_NO_THROW(m_wnd.SaveExceptLog(std::runtime_error("lost")));
  // The throwing hook never reaches the replacement step, so neither "lost" nor a new line
  // appears.
  EXPECT_EQ(ExceptionLog().find("lost"), std::string::npos);
}

// The message is cut to the 1023 bytes of the log's buffer, never inside a
// character.
TEST_F(ControlLogTest, LongMessagesAreCutAtACharacter) {
  // One ASCII byte is followed by 500 three-byte UTF-8 characters. 1 + 3 * 340 = 1021 bytes fit
  // within 1023, but a 341st character would reach 1024, so the cut falls after 340 characters and
  // not at byte 1023 inside one.
  std::string text = "x";
  for (int i = 0; i < 500; ++i) text += "あ";
  m_wnd.SaveExceptLog(std::runtime_error(text));
  EXPECT_EQ(m_wnd.m_message, text.substr(0, 1 + 3 * 340));
}

TEST_F(ControlLogTest, NoLogFolderMeansNoFile) {
  std::filesystem::remove_all(m_home / "Log");
  SetControlLogSwitches(1, 1, 1);
  m_wnd.SaveExceptLog(std::runtime_error("nowhere"));
  // The switches are on, yet SaveExceptLog does not make the missing folder.
  EXPECT_FALSE(std::filesystem::exists(m_home / "Log"));
}

// The toolbar image failure line goes to the application log.
TEST_F(ControlLogTest, ToolbarImageFailureIsLogged) {
  vantrel::test::QtTestApp::Create();
  QToolBar toolbar;
  toolbar.addAction("a");
  // missing must outlive info, because pszBitmap points into its buffer.
  tagTBIMGINFO info;
  const std::string missing = m_home / "missing.png";
  info.pszBitmap = missing.c_str();
  info.pToolBarCtrl = &toolbar;
  info.cx = 16;
  info.cy = 16;

  // The missing image gives 0, and with the switches still off nothing reaches AppLog.txt.
  EXPECT_EQ(CAbstractWnd::SetToolbarImg(&info), 0);
  EXPECT_FALSE(std::filesystem::exists(m_home / "Log/AppLog.txt"));

  // The writer and application-log switches are on and the exception log is off, which is enough
  // for the toolbar line.
  SetControlLogSwitches(1, 1, 0);
  EXPECT_EQ(CAbstractWnd::SetToolbarImg(&info), 0);
  const std::regex expected("\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d : ツールバーイメージの読み込み中にエラー発生\r\n");
  EXPECT_TRUE(std::regex_match(ReadFile(m_home / "Log/AppLog.txt"), expected));
}

}  // namespace
