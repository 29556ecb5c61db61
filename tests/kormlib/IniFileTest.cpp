/*
 * Tests the profile-style INI functions on real files in a per-test temporary folder. Files are
 * written with WriteFileAtomic and read back raw, so exact bytes can be compared, including CR LF
 * ends and the stored encoding. The later tests use hard links, size limits, read-only folders,
 * threads and forked processes to check that each write replaces the whole file, that no key is
 * lost, and that nothing but Vantrel.ini is left behind.
 */
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kormlib/IniFile.h"
#include "platform/core/AtomicFile.h"
#include "tests/support/TempFolder.h"

namespace {

std::string ReadBytes(const std::string& path) {
  std::string bytes;
  vantrel::files::ReadWholeFile(path, bytes);
  return bytes;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(vantrel::files::WriteFileAtomic(path, bytes));
}

std::string GetString(const char* section, const char* key, const char* defaultValue, const std::string& path,
                      int bufferSize = 260) {
  // The buffer is one byte longer than the size passed in and starts zeroed, so buffer.data()
  // stays a terminated string even if all bufferSize bytes are filled.
  std::vector<char> buffer(static_cast<std::size_t>(bufferSize) + 1, '\0');
  GetInifileString(section, key, defaultValue, buffer.data(), bufferSize, path.c_str());
  return buffer.data();
}

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

class IniFileTest : public ::testing::Test {
 protected:
  vantrel::test::TempFolder m_folder;
  // This depends on m_folder being declared first, which makes it constructed before the path is
  // built from it.
  const std::string m_path = m_folder / "Vantrel.ini";
};

TEST_F(IniFileTest, ReadsValuesLikeAProfileFile) {
  struct Case {
    const char* name;
    std::string file;  // bytes on disk
    const char* section;
    const char* key;
    const char* expected;  // the default is "DEF"
  };
  // Names match regardless of case and with surrounding blanks trimmed. The first matching section
  // and the first matching key win, and only the first = splits key from value. Both cp932 bytes
  // and UTF-8 after a BOM read back as the same UTF-8 text.
  const Case cases[] = {
      {"plain", "[Tolvane]\r\nUSER=sa\r\n", "Tolvane", "USER", "sa"},
      {"case of names", "[TOLVANE]\r\nuser=sa\r\n", "tolvane", "User", "sa"},
      {"blanks around", "  [ Tolvane ]  \r\n  USER  =  sa user  \r\n", "Tolvane", "USER", "sa user"},
      {"empty value is not the default", "[Tolvane]\r\nPASS=\r\n", "Tolvane", "PASS", ""},
      {"value with =", "[S]\r\nK=a=b\r\n", "S", "K", "a=b"},
      {"first duplicated key", "[S]\r\nK=one\r\nK=two\r\n", "S", "K", "one"},
      {"first duplicated section", "[S]\r\nK=one\r\n[T]\r\n[S]\r\nK=two\r\n", "S", "K", "one"},
      {"key of another section", "[S]\r\nA=1\r\n[T]\r\nK=x\r\n", "S", "K", "DEF"},
      {"key before any section", "K=x\r\n[S]\r\nA=1\r\n", "S", "K", "DEF"},
      {"missing section", "[T]\r\nK=x\r\n", "S", "K", "DEF"},
      {"comment is no key", "[S]\r\n;K=x\r\n", "S", "K", "DEF"},
      {"lines without = ignored", "[S]\r\njunk line\r\nK=x\r\n", "S", "K", "x"},
      {"mixed line ends", "[A]\nX=1\r\n[S]\nK=lf\r\nL=crlf\n", "S", "K", "lf"},
      {"no final line end", "[S]\r\nK=last", "S", "K", "last"},
      {"cp932 on disk", "[S]\r\nK=\x93\xfa\x96\x7b\x8c\xea\r\n", "S", "K", "日本語"},
      {"UTF-8 with BOM", "\xef\xbb\xbf[S]\r\nK=日本語\r\n", "S", "K", "日本語"},
      {"Japanese names", "[設定]\r\n名前=値\r\n", "設定", "名前", "値"},
      {"empty file", "", "S", "K", "DEF"},
  };
  for (const Case& c : cases) {
    WriteBytes(m_path, c.file);
    EXPECT_EQ(GetString(c.section, c.key, "DEF", m_path), c.expected) << c.name;
  }
  EXPECT_EQ(GetString("S", "K", "DEF", m_folder / "missing.ini"), "DEF");
  // With a missing file and a null default, the buffer gets an empty string.
  EXPECT_EQ(GetString("S", "K", nullptr, m_folder / "missing.ini"), "");
}

TEST_F(IniFileTest, ReadsIntegersLikeTheProfileFunctions) {
  struct Case {
    const char* value;
    int expected;  // the default is -77
  };
  // Leading blanks and one sign directly before the digits are accepted, and reading stops at the
  // first non-digit, so 0x10 gives 0. Text with no digits gives the default, and out-of-range
  // values clamp to INT_MAX or INT_MIN.
  const Case cases[] = {
      {"640", 640},        {"-5", -5},           {"+7", 7},
      {"  42  ", 42},      {"12abc", 12},        {"0x10", 0},
      {"abc", -77},        {"", -77},            {"- 3", -77},
      {"2147483647", INT_MAX}, {"99999999999999999999", INT_MAX}, {"-2147483648", INT_MIN},
      {"-99999999999", INT_MIN},
  };
  for (const Case& c : cases) {
    WriteBytes(m_path, std::string("[Tolvane]\r\nWIDTH=") + c.value + "\r\n");
    EXPECT_EQ(GetInifileInt("Tolvane", "WIDTH", -77, m_path.c_str()), c.expected) << '"' << c.value << '"';
  }
  EXPECT_EQ(GetInifileInt("Tolvane", "HEIGHT", 480, m_path.c_str()), 480);
  EXPECT_EQ(GetInifileInt("Tolvane", "WIDTH", 640, (m_folder / "missing.ini").c_str()), 640);
}

TEST_F(IniFileTest, CutsValuesToTheBufferWithoutSplittingACharacter) {
  const std::string ascii(300, 'a');
  std::string japanese;
  for (int i = 0; i < 100; ++i) japanese += "あ";  // 3 bytes each
  WriteBytes(m_path, "[S]\r\nA=" + ascii + "\r\nJ=" + japanese + "\r\n");

  // Size 260 leaves 259 bytes before the zero. For 3-byte characters that is 86 whole ones (258
  // bytes), since an 87th would need 261. Size 5 fits one character and size 1 fits none. A long
  // default is cut the same way.
  EXPECT_EQ(GetString("S", "A", "", m_path), std::string(259, 'a'));
  EXPECT_EQ(GetString("S", "J", "", m_path), japanese.substr(0, 258));
  EXPECT_EQ(GetString("S", "J", "", m_path, 5), "あ");
  EXPECT_EQ(GetString("S", "A", "", m_path, 1), "");
  EXPECT_EQ(GetString("S", "missing", ascii.c_str(), m_path), std::string(259, 'a'));

  char buffer[8] = "keepme";
  // Size 0 returns 0 and leaves the buffer untouched; size 8 copies 7 bytes and returns that
  // count.
  EXPECT_EQ(GetInifileString("S", "A", "", buffer, 0, m_path.c_str()), 0);
  EXPECT_STREQ(buffer, "keepme");
  EXPECT_EQ(GetInifileString("S", "A", "", buffer, 8, m_path.c_str()), 7);
}

TEST_F(IniFileTest, WritingKeepsEverythingElseOfTheFile) {
  struct Case {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
  };
  const std::string layout = "; settings\r\n[Tolvane]\r\nPOS_X=1\r\n\r\n; login\r\n[LOGINSET]\r\nserver=(local)\r\n";
  // Only the matched line changes, and it is rewritten as key=value in the caller's spelling,
  // while the section header keeps its own. A new key goes straight after the last entry of the
  // first matching section, before any following blank or comment lines. A new section goes at the
  // end. Every line, the last included, ends in CR LF.
  const Case cases[] = {
      {"new file", "", "Tolvane", "POS_X", "0", "[Tolvane]\r\nPOS_X=0\r\n"},
      {"replace in place", layout, "Tolvane", "POS_X", "25",
       "; settings\r\n[Tolvane]\r\nPOS_X=25\r\n\r\n; login\r\n[LOGINSET]\r\nserver=(local)\r\n"},
      {"new key after the section's last entry", layout, "Tolvane", "POS_Y", "3",
       "; settings\r\n[Tolvane]\r\nPOS_X=1\r\nPOS_Y=3\r\n\r\n; login\r\n[LOGINSET]\r\nserver=(local)\r\n"},
      {"new section at the end", layout, "Other", "K", "v", layout + "[Other]\r\nK=v\r\n"},
      {"names matched without case", layout, "TOLVANE", "pos_x", "9",
       "; settings\r\n[Tolvane]\r\npos_x=9\r\n\r\n; login\r\n[LOGINSET]\r\nserver=(local)\r\n"},
      {"first of duplicated sections and keys", "[S]\r\nK=1\r\nK=2\r\n[S]\r\nK=3\r\n", "S", "K", "x",
       "[S]\r\nK=x\r\nK=2\r\n[S]\r\nK=3\r\n"},
      {"lines without = and blanks kept", "[S]\r\n  odd line  \r\nK = old \r\n", "S", "K", "new",
       "[S]\r\n  odd line  \r\nK=new\r\n"},
      {"mixed line ends become CR LF", "[S]\nA=1\r\nK=2", "S", "K", "3", "[S]\r\nA=1\r\nK=3\r\n"},
      {"empty value", "[S]\r\nK=old\r\n", "S", "K", "", "[S]\r\nK=\r\n"},
      {"empty section gets its first key", "[S]\r\n\r\n[T]\r\n", "S", "K", "v", "[S]\r\nK=v\r\n\r\n[T]\r\n"},
  };
  for (const Case& c : cases) {
    // An empty before means no file exists when the write starts.
    std::filesystem::remove(m_path);
    if (!c.before.empty()) WriteBytes(m_path, c.before);
    EXPECT_EQ(WriteInifileString(c.section, c.key, c.value, m_path.c_str()), TRUE) << c.name;
    EXPECT_EQ(ReadBytes(m_path), c.after) << c.name;
  }
}

TEST_F(IniFileTest, SettingsRecordRoundTrip) {
  const char* ints[] = {"POS_X", "POS_Y", "WIDTH", "HEIGHT", "LEFT_WIDTH", "RESULT_HEIGHT", "LogTabActive",
                        "InclimentalSearch"};
  for (int i = 0; i < 8; ++i) {
    // The values run from -300 to 400, so negative numbers round-trip too.
    ASSERT_EQ(WriteInifileInt("Tolvane", ints[i], (i - 3) * 100, m_path.c_str()), TRUE);
  }
  ASSERT_EQ(WriteInifileString("Tolvane", "USER", "sa", m_path.c_str()), TRUE);
  ASSERT_EQ(WriteInifileString("Tolvane", "DB", "売上データ", m_path.c_str()), TRUE);
  ASSERT_EQ(WriteInifileString("Tolvane", "SERVER", "(local)", m_path.c_str()), TRUE);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(GetInifileInt("Tolvane", ints[i], 12345, m_path.c_str()), (i - 3) * 100) << ints[i];
  }
  EXPECT_EQ(GetString("Tolvane", "USER", "", m_path), "sa");
  EXPECT_EQ(GetString("Tolvane", "DB", "", m_path), "売上データ");
  EXPECT_EQ(GetString("Tolvane", "SERVER", "", m_path), "(local)");
  // rfind from position 0 matches only at the start, so this checks that the file begins with the
  // section and the first two keys in the order they were written.
  EXPECT_EQ(ReadBytes(m_path).rfind("[Tolvane]\r\nPOS_X=-300\r\nPOS_Y=-200\r\n", 0), 0u);
}

TEST_F(IniFileTest, JapaneseIsStoredAsCp932AndUnmappableTextSurvives) {
  ASSERT_EQ(WriteInifileString("S", "K", "日本語", m_path.c_str()), TRUE);
  EXPECT_EQ(ReadBytes(m_path), "[S]\r\nK=\x93\xfa\x96\x7b\x8c\xea\r\n");
  // A character cp932 lacks must not be lost: the codec stores the file as UTF-8 then.
  ASSERT_EQ(WriteInifileString("S", "E", "😀", m_path.c_str()), TRUE);
  EXPECT_EQ(GetString("S", "E", "", m_path), "😀");
  EXPECT_EQ(GetString("S", "K", "", m_path), "日本語");
}

// Values whose cp932 bytes are also valid UTF-8 come back as they were saved,
// and so does every other value in the same file.
TEST_F(IniFileTest, ValuesThatLookLikeUtf8InCp932ComeBackUnchanged) {
  const char* values[] = {"ﾃｽ", "ﾅｶ", "縺　", "ﾃｽﾄ縺　ｻｰﾊﾞ", "ｱｲ"};
  for (const char* value : values) {
    std::filesystem::remove(m_path);
    // The B entry checks that A's value does not change how another value in the same file reads
    // back.
    ASSERT_EQ(WriteInifileEntries({{"S", "A", value}, {"S", "B", "ｱｲ"}}, m_path.c_str()), TRUE) << value;
    EXPECT_EQ(GetString("S", "A", "", m_path), value);
    EXPECT_EQ(GetString("S", "B", "", m_path), "ｱｲ") << value;
  }
}

TEST_F(IniFileTest, EntriesGiveTheSameFileAsSingleWrites) {
  // The entries touch both existing sections, add a new one, repeat a key in another case and use
  // padded names. The batch must apply them in order, exactly as separate writes do.
  const std::vector<IniEntry> entries = {
      {"Tolvane", "POS_X", "5"},   {"LOGINSET", "server", "db1"}, {"Tolvane", "USER", "ユーザー"},
      {"New", "K", "v"},           {"tolvane", "pos_x", "6"},     {" Tolvane ", " DB ", "x=y"},
  };
  // The third layout has LF ends and no final line end, so both paths must turn it into the same
  // CR LF file.
  const std::string layouts[] = {
      "",
      "; settings\r\n[Tolvane]\r\nPOS_X=1\r\n\r\n; login\r\n[LOGINSET]\r\nserver=(local)\r\n",
      "[LOGINSET]\nserver=a\n[Tolvane]\nodd line\nUSER=old",
  };
  for (const std::string& layout : layouts) {
    std::filesystem::remove(m_path);
    if (!layout.empty()) WriteBytes(m_path, layout);
    for (const IniEntry& entry : entries) {
      ASSERT_EQ(WriteInifileString(entry.section.c_str(), entry.key.c_str(), entry.value.c_str(), m_path.c_str()),
                TRUE);
    }
    const std::string oneByOne = ReadBytes(m_path);
    std::filesystem::remove(m_path);
    if (!layout.empty()) WriteBytes(m_path, layout);
    ASSERT_EQ(WriteInifileEntries(entries, m_path.c_str()), TRUE);
    EXPECT_EQ(ReadBytes(m_path), oneByOne) << layout;
  }
  // Neither path leaves a temporary file behind.
  EXPECT_EQ(FolderEntries(m_folder.Path()), std::vector<std::string>{"Vantrel.ini"});
}

TEST_F(IniFileTest, EntriesAreAllWrittenOrNoneIs) {
  const std::string before = "[S]\r\nK=old\r\n";
  WriteBytes(m_path, before);
  // Each batch contains one entry that would break the layout: a line break in a value, an empty
  // key, a ] in a section name, or a zero byte inside the value. The valid entries next to it must
  // not be written either.
  const std::vector<std::vector<IniEntry>> refused = {
      {{"S", "K", "new"}, {"S", "L", "a\nb"}},
      {{"S", "K", "new"}, {"S", "", "v"}},
      {{"S]", "K", "v"}, {"S", "K", "new"}},
      {{"S", "K", std::string("a\0b", 3)}},
  };
  for (const std::vector<IniEntry>& entries : refused) {
    EXPECT_EQ(WriteInifileEntries(entries, m_path.c_str()), FALSE);
    EXPECT_EQ(ReadBytes(m_path), before);
  }
  EXPECT_EQ(WriteInifileEntries({{"S", "K", "new"}}, nullptr), FALSE);
  EXPECT_EQ(WriteInifileEntries({{"S", "K", "new"}}, ""), FALSE);
  const std::string missing = m_folder / "none.ini";
  // An empty batch succeeds and does not create the file.
  EXPECT_EQ(WriteInifileEntries({}, missing.c_str()), TRUE);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(IniFileTest, RefusesWritesThatWouldBreakTheLayout) {
  WriteBytes(m_path, "[S]\r\nK=v\r\n");
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  // These are refused: null or empty names, a blank-only key, a line break anywhere, = in a key,
  // and ] [ or ; in a name.
  const Case cases[] = {
      {nullptr, "K", "v"}, {"S", nullptr, "v"}, {"S", "K", nullptr}, {"", "K", "v"},     {"S", " ", "v"},
      {"S", "K", "a\r\n[S]"}, {"S", "K", "a\nb"}, {"S", "A=B", "v"},  {"S]", "K", "v"},  {"S", "[K", "v"},
      {"S", ";K", "v"},    {"S\n", "K", "v"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WriteInifileString(c.section, c.key, c.value, m_path.c_str()), FALSE);
  }
  EXPECT_EQ(WriteInifileString("S", "K", "v", nullptr), FALSE);
  EXPECT_EQ(ReadBytes(m_path), "[S]\r\nK=v\r\n");
}

TEST_F(IniFileTest, BinaryGarbageAndAHugeLineAreHandled) {
  std::mt19937 random(1234);
  std::string garbage;
  for (int i = 0; i < 64 * 1024; ++i) garbage += static_cast<char>(random() & 0xFF);
  WriteBytes(m_path, garbage);
  EXPECT_EQ(GetString("S", "K", "DEF", m_path), "DEF");
  (void)GetInifileInt("S", "K", 0, m_path.c_str());
  ASSERT_EQ(WriteInifileString("Fresh", "Key", "value", m_path.c_str()), TRUE);
  EXPECT_EQ(GetString("Fresh", "Key", "", m_path), "value");

  const std::string huge(1024 * 1024, 'x');
  WriteBytes(m_path, "[S]\r\nBIG=" + huge + "\r\n");
  // The 1 MiB line is cut to the 259 bytes of the default buffer, yet a later write keeps the
  // whole line and appends K after it.
  EXPECT_EQ(GetString("S", "BIG", "", m_path), std::string(259, 'x'));
  ASSERT_EQ(WriteInifileString("S", "K", "v", m_path.c_str()), TRUE);
  EXPECT_EQ(ReadBytes(m_path), "[S]\r\nBIG=" + huge + "\r\nK=v\r\n");
}

TEST_F(IniFileTest, WriteReplacesTheFileInsteadOfRewritingIt) {
  WriteBytes(m_path, "[S]\r\nK=old\r\n");
  // A second name for the old file: rewriting in place would change it too.
  const std::string oldName = m_folder / "old.ini";
  ASSERT_EQ(link(m_path.c_str(), oldName.c_str()), 0);
  ASSERT_EQ(WriteInifileString("S", "K", "new", m_path.c_str()), TRUE);
  // The hard link still shows the old bytes, so a new file was put in place under m_path, and the
  // folder holds exactly the two names.
  EXPECT_EQ(ReadBytes(oldName), "[S]\r\nK=old\r\n");
  EXPECT_EQ(GetString("S", "K", "", m_path), "new");
  EXPECT_EQ(FolderEntries(m_folder.Path()).size(), 2u);
}

TEST_F(IniFileTest, AFailedWriteLeavesTheOldFileWhole) {
  const std::string before = "[S]\r\nK=old\r\n";
  WriteBytes(m_path, before);
  // A file size limit stands in for a full disk; SIGXFSZ would end the test.
  struct sigaction ignore {};
  struct sigaction previousAction {};
  ignore.sa_handler = SIG_IGN;
  // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
  // process. The limit and the action are restored before the checks run.
  sigaction(SIGXFSZ, &ignore, &previousAction);
  rlimit previousLimit{};
  getrlimit(RLIMIT_FSIZE, &previousLimit);
  rlimit small = previousLimit;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The 8000-byte value cannot fit under the 4096-byte limit.
  const BOOL written = WriteInifileString("S", "K", std::string(8000, 'n').c_str(), m_path.c_str());
  setrlimit(RLIMIT_FSIZE, &previousLimit);
  sigaction(SIGXFSZ, &previousAction, nullptr);

  EXPECT_EQ(written, FALSE);
  EXPECT_EQ(ReadBytes(m_path), before);
  EXPECT_EQ(FolderEntries(m_folder.Path()), std::vector<std::string>{"Vantrel.ini"}) << "temporary file left";
}

TEST_F(IniFileTest, AReadOnlyFolderLeavesTheOldFileWhole) {
  // Root passes folder permission checks, so the write would succeed.
  if (geteuid() == 0) {
    GTEST_SKIP() << "root may write into a read-only folder";
  }
  const std::string before = "[S]\r\nK=old\r\n";
  WriteBytes(m_path, before);
  // With mode 0500 the folder stays readable but no new entry can be created in it. Mode 0700 is
  // restored before the checks so the folder can still be removed afterwards.
  chmod(m_folder.Path().c_str(), 0500);
  const BOOL written = WriteInifileString("S", "K", "new", m_path.c_str());
  chmod(m_folder.Path().c_str(), 0700);
  EXPECT_EQ(written, FALSE);
  EXPECT_EQ(ReadBytes(m_path), before);
  EXPECT_EQ(FolderEntries(m_folder.Path()), std::vector<std::string>{"Vantrel.ini"});
}

TEST_F(IniFileTest, WritesFromSeveralThreadsAreNotLost) {
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([this, t] {
      for (int i = 0; i < 25; ++i) {
        const std::string key = "K" + std::to_string(t) + "_" + std::to_string(i);
        // The return value is not checked; every key being present afterwards shows that no write
        // overwrote another's result.
        WriteInifileInt("S", key.c_str(), i, m_path.c_str());
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < 25; ++i) {
      const std::string key = "K" + std::to_string(t) + "_" + std::to_string(i);
      EXPECT_EQ(GetInifileInt("S", key.c_str(), -1, m_path.c_str()), i) << key;
    }
  }
}

// Several copies of the program writing different keys of one file: each
// read-modify-write waits for the others, so no key is lost.
TEST_F(IniFileTest, ProcessesWritingOneFileLoseNoKeys) {
  constexpr int kWriters = 3;
  constexpr int kKeys = 20;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    // Each child writes its own 20 keys and leaves through _exit, so none of the parent's
    // destructors or test teardown runs in the child.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      bool ok = true;
      for (int i = 0; i < kKeys; ++i) {
        const std::string key = "P" + std::to_string(w) + "_" + std::to_string(i);
        // Putting the write before && ok makes every write run even after one fails; the exit
        // status tells the parent about any failure.
        ok = WriteInifileInt("S", key.c_str(), i, m_path.c_str()) == TRUE && ok;
      }
      _exit(ok ? 0 : 1);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int w = 0; w < kWriters; ++w) {
    for (int i = 0; i < kKeys; ++i) {
      const std::string key = "P" + std::to_string(w) + "_" + std::to_string(i);
      EXPECT_EQ(GetInifileInt("S", key.c_str(), -1, m_path.c_str()), i) << key;
    }
  }
  EXPECT_EQ(FolderEntries(m_folder.Path()), std::vector<std::string>{"Vantrel.ini"});
}

}  // namespace
