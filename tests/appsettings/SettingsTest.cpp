/*
 * Tests how CTolvaneApp saves and loads its CSettings in the fixture's home folder: the defaults
 * on a first start, the round trip and file order of every key, creating the base folder, cutting
 * long values, and how the password and connection strings are stored. Each test builds a fresh
 * CTolvaneApp, saves or loads, then checks either the loaded fields or the raw file. StoredValue
 * reads one raw key from the file without going through CSettings, so tests can inspect exactly
 * what was written.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/Settings.h"
#include "app/shell/TolvaneApp.h"
#include "kormlib/IniFile.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/ProtectedData.h"
#include "tests/appsettings/AppFixture.h"

namespace {

using vantrel::test::AppFixture;

class SettingsTest : public AppFixture {
 protected:
  // The raw value stored under key, read with a buffer far larger than the record's.
  std::string StoredValue(const CTolvaneApp& app, const char* key) {
    // 4096 bytes, far above the 259-byte limit on loaded values, so a longer value such as the
    // protected password is returned whole.
    std::vector<char> buffer(4096, '\0');
    GetInifileString(CSettings::kSection, key, "<missing>", buffer.data(), static_cast<int>(buffer.size()),
                     app.SettingsPath().c_str());
    return buffer.data();
  }
};

TEST_F(SettingsTest, FirstStartGivesEveryDefaultAndCreatesNothing) {
  CTolvaneApp app;
  EXPECT_EQ(app.BaseFolder(), m_home.Path() + "/");
  EXPECT_EQ(app.SettingsPath(), m_home.Path() + "/Vantrel.ini");
  EXPECT_EQ(app.DBListPath(), m_home.Path() + "/DBList.dat");
  EXPECT_EQ(app.ServerListPath(), m_home.Path() + "/ServerList.dat");
  EXPECT_EQ(app.UserListPath(), m_home.Path() + "/UserList.dat");

  // Set before loading so the test proves LoadSettings replaces every field, even when no file
  // exists, rather than keeping earlier values.
  app.Settings().m_user = "left over";
  app.LoadSettings();
  const CSettings& s = app.Settings();
  EXPECT_EQ(s.m_posX, 0);
  EXPECT_EQ(s.m_posY, 0);
  EXPECT_EQ(s.m_width, 640);
  EXPECT_EQ(s.m_height, 480);
  EXPECT_EQ(s.m_leftWidth, 200);
  EXPECT_EQ(s.m_resultHeight, 280);
  EXPECT_EQ(s.m_logTabActive, 1);
  EXPECT_EQ(s.m_incrementalSearch, 1);
  EXPECT_EQ(s.m_user, "sa");
  EXPECT_EQ(s.m_password, "");
  EXPECT_EQ(s.m_database, "");
  EXPECT_EQ(s.m_server, "(local)");

  // Neither constructing the app nor loading defaults may write anything into the home folder.
  EXPECT_TRUE(std::filesystem::is_empty(m_home.Path()));
  EXPECT_TRUE(app.DBNames().empty());
}

TEST_F(SettingsTest, EveryKeyRoundTripsInTableOrder) {
  {
    CTolvaneApp app;
    CSettings& s = app.Settings();
    s.m_posX = -12;
    s.m_posY = 34;
    s.m_width = 1024;
    s.m_height = 768;
    s.m_leftWidth = 321;
    s.m_resultHeight = 123;
    s.m_logTabActive = 0;
    s.m_incrementalSearch = 0;
    s.m_user = "ユーザー";
    s.m_password = "p@ss word=;";
    s.m_database = "/data/売上.db";
    s.m_server = "Driver={PostgreSQL Unicode};Server=127.0.0.1";
    // The app saves on ExitInstance; the second app in the outer scope sees the values only
    // because of that save.
    EXPECT_EQ(app.ExitInstance(), 0);
  }

  CTolvaneApp app;
  app.LoadSettings();
  const CSettings& s = app.Settings();
  EXPECT_EQ(s.m_posX, -12);
  EXPECT_EQ(s.m_posY, 34);
  EXPECT_EQ(s.m_width, 1024);
  EXPECT_EQ(s.m_height, 768);
  EXPECT_EQ(s.m_leftWidth, 321);
  EXPECT_EQ(s.m_resultHeight, 123);
  EXPECT_EQ(s.m_logTabActive, 0);
  EXPECT_EQ(s.m_incrementalSearch, 0);
  EXPECT_EQ(s.m_user, "ユーザー");
  EXPECT_EQ(s.m_password, "p@ss word=;");
  EXPECT_EQ(s.m_database, "/data/売上.db");
  EXPECT_EQ(s.m_server, "Driver={PostgreSQL Unicode};Server=127.0.0.1");

  std::string text;
  ASSERT_TRUE(vantrel::files::ReadTextFile(app.SettingsPath(), text));
  // The search starts at the section header, and each key is looked for after the previous key's
  // position with a leading newline, so every key must start a line and appear in this exact
  // order.
  std::size_t last = text.find("[Tolvane]");
  ASSERT_NE(last, std::string::npos);
  for (const char* key : {"POS_X=", "POS_Y=", "WIDTH=", "HEIGHT=", "LEFT_WIDTH=", "RESULT_HEIGHT=", "LogTabActive=",
                          "InclimentalSearch=", "USER=", "PASS=", "DB=", "SERVER="}) {
    const std::size_t at = text.find(std::string("\n") + key, last);
    ASSERT_NE(at, std::string::npos) << key;
    last = at;
  }
}

TEST_F(SettingsTest, SaveCreatesAMissingBaseFolder) {
  // A nested folder that does not exist yet; SaveSettings must create both levels before writing.
  m_environment.Set("VANTREL_HOME", m_home / "not/yet");
  CTolvaneApp app;
  app.Settings().m_width = 800;
  app.SaveSettings();
  CTolvaneApp again;
  again.LoadSettings();
  EXPECT_EQ(again.Settings().m_width, 800);
}

TEST_F(SettingsTest, LongStringsComeBackCutTo259Bytes) {
  const std::string ascii(300, 'x');
  std::string kana;
  // Each "あ" is 3 UTF-8 bytes, so 259 bytes would be 86 characters plus 1 byte; the expected cut
  // is 258 bytes, exactly 86 whole characters.
  for (int i = 0; i < 100; ++i) kana += "あ";  // 300 bytes; 259 would split a character
  struct Case {
    std::string written;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {ascii, std::string(259, 'x')},
      {kana, kana.substr(0, 258)},
  };
  for (const Case& c : cases) {
    {
      CTolvaneApp app;
      app.Settings().m_user = c.written;
      app.Settings().m_password = c.written;
      app.Settings().m_database = c.written;
      app.Settings().m_server = c.written;
      app.SaveSettings();
      // The protected password is longer than a value may be, and is kept whole.
      EXPECT_GT(StoredValue(app, "PASS").size(), 259u);
    }
    CTolvaneApp app;
    app.LoadSettings();
    EXPECT_EQ(app.Settings().m_user, c.expected);
    EXPECT_EQ(app.Settings().m_password, c.expected);
    EXPECT_EQ(app.Settings().m_database, c.expected);
    EXPECT_EQ(app.Settings().m_server, c.expected);

    // A plain password of an older file is cut the same way.
    ASSERT_TRUE(WriteInifileString("Tolvane", "PASS", c.written.c_str(), app.SettingsPath().c_str()));
    app.LoadSettings();
    EXPECT_EQ(app.Settings().m_password, c.expected);
  }
}

TEST_F(SettingsTest, PasswordIsNeverStoredInTheClear) {
  CTolvaneApp app;
  app.Settings().m_password = "s3cret-pass";
  app.SaveSettings();

  // FileBytes reads the whole file raw, so the plain password must not appear anywhere in it, not
  // just under PASS.
  EXPECT_EQ(FileBytes("Vantrel.ini").find("s3cret-pass"), std::string::npos);
  const std::string stored = StoredValue(app, "PASS");
  EXPECT_TRUE(vantrel::protect::IsProtected(stored)) << "stored value is not protected";
  app.Settings().m_password.clear();
  app.LoadSettings();
  EXPECT_EQ(app.Settings().m_password, "s3cret-pass");

  // An empty password stays empty: there is nothing to hide.
  app.Settings().m_password.clear();
  app.SaveSettings();
  EXPECT_EQ(StoredValue(app, "PASS"), "");
}

TEST_F(SettingsTest, StoredPasswordForms) {
  struct Case {
    const char* name;
    std::string stored;
    std::string expected;
  };
  std::string tampered;
  ASSERT_TRUE(vantrel::protect::ProtectText("secret", tampered));
  tampered[20] = tampered[20] == 'A' ? 'B' : 'A';  // inside the nonce
  // Only the first case lacks the ENC1: prefix and is taken as it stands; every prefixed value
  // that fails to decode loads as empty.
  const std::vector<Case> cases = {
      {"plain value of an older file", "oldplain", "oldplain"},
      {"damaged base64", "ENC1:!!not base64!!", ""},
      {"too short", "ENC1:AAAA", ""},
      {"altered ciphertext", tampered, ""},
  };
  CTolvaneApp app;
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteInifileString("Tolvane", "PASS", c.stored.c_str(), app.SettingsPath().c_str()));
    // A non-empty value before each load shows that a failed read clears the field instead of
    // keeping what was there.
    app.Settings().m_password = "before";
    app.LoadSettings();
    EXPECT_EQ(app.Settings().m_password, c.expected) << c.name;
  }
}

// Without its key the stored password cannot be opened: it reads empty, is
// reported, and stays stored until another password is saved in its place.
TEST_F(SettingsTest, UnreadablePasswordIsKeptUntilReplaced) {
  CTolvaneApp app;
  app.Settings().m_password = "s3cret-pass";
  app.SaveSettings();
  const std::string stored = StoredValue(app, "PASS");
  ASSERT_TRUE(vantrel::protect::IsProtected(stored));
  // Deleting the key file leaves the stored text in place but impossible to decrypt.
  std::filesystem::remove(vantrel::protect::KeyFilePath());

  app.LoadSettings();
  EXPECT_EQ(app.Settings().m_password, "");
  EXPECT_TRUE(app.Settings().PasswordUnreadable());
  // m_password is empty here, yet the save writes back the old protected text unchanged instead of
  // storing an empty value.
  app.SaveSettings();
  EXPECT_EQ(StoredValue(app, "PASS"), stored);

  app.Settings().m_password = "typed-again";
  app.SaveSettings();
  // Saving a newly typed password replaces the stored one and clears the unreadable flag.
  EXPECT_NE(StoredValue(app, "PASS"), stored);
  EXPECT_FALSE(app.Settings().PasswordUnreadable());
  app.LoadSettings();
  EXPECT_EQ(app.Settings().m_password, "typed-again");
  // Once replaced, an emptied password (a disconnect) is stored empty.
  app.Settings().m_password.clear();
  app.SaveSettings();
  EXPECT_EQ(StoredValue(app, "PASS"), "");
}

// A connection string keeps its password in memory for the connection, never
// in the file.
TEST_F(SettingsTest, ConnectionStringPasswordsStayOutOfTheFile) {
  CTolvaneApp app;
  app.Settings().m_server = "Driver={PostgreSQL Unicode};Server=h;PWD={a;b};";
  app.Settings().m_database = "Driver=x;Password=p2;Database=d;";
  app.SaveSettings();
  EXPECT_EQ(FileBytes("Vantrel.ini").find("a;b"), std::string::npos);
  EXPECT_EQ(FileBytes("Vantrel.ini").find("p2"), std::string::npos);
  // Saving strips the password only from what goes into the file; the value in memory keeps it for
  // the current connection.
  EXPECT_EQ(app.Settings().m_server, "Driver={PostgreSQL Unicode};Server=h;PWD={a;b};");
  app.LoadSettings();
  // After a reload both strings have lost their password entries, and every other part keeps its
  // order and trailing semicolon.
  EXPECT_EQ(app.Settings().m_server, "Driver={PostgreSQL Unicode};Server=h;");
  EXPECT_EQ(app.Settings().m_database, "Driver=x;Database=d;");
}

}  // namespace
