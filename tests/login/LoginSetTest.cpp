/*
 * These tests cover CLoginSet, which keeps each login set as a "<name>.lsd" file in a folder. They
 * check name validation, the order keys are saved in, protected "ENC1:" passwords and
 * connection-string passwords, loading with defaults and damaged values, and listing, renaming and
 * removing. Each test gets a fresh TempFolder, and SetUp points XDG_CONFIG_HOME into it before any
 * CLoginSet call runs. Only behaviour seen through files on disk and the returned Values, flags
 * and error strings is asserted.
 */
#include "app/connection/LoginSet.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/core/AtomicFile.h"
#include "platform/core/ProtectedData.h"
#include "tests/support/ReadFile.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace {

using vantrel::test::ReadFile;

using vantrel::test::ScopedEnvironment;
using vantrel::test::TempFolder;

class LoginSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This is set before any Save, so configuration lookups made while protecting passwords
    // resolve under the temporary folder and not the real one.
    m_env.Set("XDG_CONFIG_HOME", m_temp / "config");
    // CLoginSet takes the folder as a string ending in '/', while the checks below build paths
    // with m_temp / "name".
    m_folder = m_temp.Path() + "/";
  }

  TempFolder m_temp;
  ScopedEnvironment m_env;
  std::string m_folder;
};

TEST_F(LoginSetTest, NamesThatWouldLeaveTheFolderOrNotFitAreRefused) {
  // 255 bytes a name on this file system, less ".lsd" and what the temporary's name adds.
  const std::size_t longest = CLoginSet::MaxNameBytes(m_folder);
  EXPECT_EQ(longest, 255u - 4u - vantrel::files::kTemporaryNameOverhead);
  struct Case {
    std::string name;
    bool valid;
  };
  // Besides the exact limit, a 245-byte name is refused too. Since 245 > 255 - 4 - overhead, this
  // also shows the temporary-name overhead is more than 6 bytes.
  const Case cases[] = {{"prod", true},
                        {"a.lsd", true},
                        {"日本語", true},
                        {std::string(longest, 'n'), true},
                        {std::string(longest + 1, 'n'), false},
                        {std::string(245, 'n'), false},
                        {"", false},
                        {".", false},
                        {"..", false},
                        {"a/b", false},
                        {"../x", false},
                        {std::string("a\0b", 3), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size() > 20 ? std::to_string(c.name.size()) + " bytes" : c.name);
    EXPECT_EQ(CLoginSet::IsValidName(c.name, m_folder), c.valid);
    // FilePath signals an invalid name only by returning an empty path.
    EXPECT_EQ(CLoginSet::FilePath(m_folder, c.name).empty(), !c.valid);
    std::string error;
    // Even an empty Values must save for every valid name and fail with a non-empty message for
    // every invalid one.
    EXPECT_EQ(CLoginSet::Save(m_folder, c.name, {}, &error), c.valid);
    EXPECT_EQ(error.empty(), c.valid) << error;
  }
  // Neither "../x" nor "a/b" may create a file inside the folder or in its parent.
  EXPECT_FALSE(std::filesystem::exists(m_temp / "x.lsd"));
  EXPECT_FALSE(std::filesystem::exists(m_temp.Path() + "/../x.lsd"));
}

TEST_F(LoginSetTest, SavesKeysInOrderWithTheProtectedPassword) {
  CLoginSet::Values values;
  values.dbtype = "ODBC接続";
  values.server = "srv";
  values.user = "me";
  values.pass = "s3cret-pw";
  values.db = "sales";
  values.dbaftsel = 0;
  values.odbctype = "DB2";
  ASSERT_TRUE(CLoginSet::Save(m_folder, "prod", values));

  const std::string text = ReadFile(m_temp / "prod.lsd");
  EXPECT_EQ(text.find("s3cret-pw"), std::string::npos);
  const char* keys[] = {"[LOGINSET]", "dbtype=", "server=srv", "user=me", "pass=ENC1:", "db=sales",
                        "dbaftsel=0", "odbctype=DB2"};
  // text.find gives each key's first occurrence, so requiring positions never to decrease checks
  // the fixed key order in the file.
  std::size_t last = 0;
  for (const char* key : keys) {
    SCOPED_TRACE(key);
    const std::size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos);
    EXPECT_GE(at, last);
    last = at;
  }
  // The round trip compares every field, including the non-ASCII dbtype and the decrypted
  // password.
  EXPECT_EQ(CLoginSet::Load(m_folder, "prod"), values);
}

TEST_F(LoginSetTest, ReadsDefaultsPlainAndDamagedPasswords) {
  EXPECT_EQ(CLoginSet::Load(m_folder, "missing"), CLoginSet::Values{});

  // A file without an "ENC1:" prefix on pass is taken as a plain password, and the keys it lacks
  // load as "(local)" and 1.
  m_temp.AddFile("old.lsd", "[LOGINSET]\r\npass=plainpw\r\n");
  const CLoginSet::Values old = CLoginSet::Load(m_folder, "old");
  EXPECT_EQ(old.pass, "plainpw");
  EXPECT_EQ(old.server, "(local)");
  EXPECT_EQ(old.dbaftsel, 1);

  m_temp.AddFile("bad.lsd", "[LOGINSET]\r\npass=ENC1:!!notbase64\r\n");
  bool unreadable = false;
  // An "ENC1:" value whose payload cannot be read yields an empty password and raises the flag.
  EXPECT_EQ(CLoginSet::Load(m_folder, "bad", &unreadable).pass, "");
  EXPECT_TRUE(unreadable);
  // The same flag is passed again, so this shows Load resets it to false on a readable file rather
  // than only ever setting it.
  CLoginSet::Load(m_folder, "old", &unreadable);
  EXPECT_FALSE(unreadable);

  // A long password survives up to the value size once it went through its
  // longer protected form.
  CLoginSet::Values longPass;
  // 300 bytes go in and 259 come back, so the password is cut to 259 bytes on the way through its
  // protected form.
  longPass.pass = std::string(300, 'p');
  ASSERT_TRUE(CLoginSet::Save(m_folder, "long", longPass));
  EXPECT_EQ(CLoginSet::Load(m_folder, "long").pass, std::string(259, 'p'));
}

TEST_F(LoginSetTest, ListsRenamesAndRemoves) {
  m_temp.AddFile("b.lsd");
  m_temp.AddFile("a.lsd.lsd");
  m_temp.AddFile("x.lsdy.lsd");
  m_temp.AddFile("c.txt");
  m_temp.AddFile("upper.LSD");
  m_temp.AddFile(".lsd");
  m_temp.AddFolder("d.lsd");
  // Only the trailing ".lsd" is the extension; an empty name is no set.
  EXPECT_EQ(CLoginSet::ListNames(m_folder), (std::vector<std::string>{"a.lsd", "b", "x.lsdy"}));

  // Renaming never replaces another set's file.
  m_temp.AddFile("c.lsd", "keep");
  EXPECT_FALSE(CLoginSet::Rename(m_folder, "b", "c"));
  EXPECT_EQ(ReadFile(m_temp / "c.lsd"), "keep");
  EXPECT_TRUE(CLoginSet::Rename(m_folder, "b", "e"));
  EXPECT_TRUE(std::filesystem::exists(m_temp / "e.lsd"));
  // Rename checks the new name with the same rules as Save and refuses a path that would leave the
  // folder.
  EXPECT_FALSE(CLoginSet::Rename(m_folder, "e", "../e"));

  EXPECT_TRUE(CLoginSet::Remove(m_folder, "e"));
  EXPECT_FALSE(std::filesystem::exists(m_temp / "e.lsd"));
  EXPECT_FALSE(CLoginSet::Remove(m_folder, ".."));

  // A set never saved has no file: renaming or deleting it has nothing to do.
  EXPECT_TRUE(CLoginSet::Rename(m_folder, "unsaved", "other"));
  EXPECT_TRUE(CLoginSet::Remove(m_folder, "unsaved"));

  // Failures say what failed; a folder in the way is never removed.
  std::string error;
  // Renaming onto the folder "d.lsd" fails, and the message names the source file.
  EXPECT_FALSE(CLoginSet::Rename(m_folder, "c", "d", &error));
  EXPECT_NE(error.find("c.lsd"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(CLoginSet::Remove(m_folder, "d", &error));
  EXPECT_NE(error.find("d.lsd"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::is_directory(m_temp / "d.lsd"));
}

// A connection string typed as server or database keeps its password only in
// protected form; other values stay readable.
TEST_F(LoginSetTest, ConnectionStringPasswordsAreStoredProtected) {
  CLoginSet::Values values;
  // The braces hold a ';', so the password attribute has to be found with quoting in mind for the
  // test's check on "se;cret" to pass.
  values.server = "Driver={PostgreSQL Unicode};Server=h;Pwd={se;cret};";
  values.db = "Driver=x;Password=hidden2;";
  ASSERT_TRUE(CLoginSet::Save(m_folder, "cs", values));
  const std::string text = ReadFile(m_temp / "cs.lsd");
  EXPECT_EQ(text.find("se;cret"), std::string::npos);
  EXPECT_EQ(text.find("hidden2"), std::string::npos);
  EXPECT_NE(text.find("server=ENC1:"), std::string::npos);
  EXPECT_NE(text.find("db=ENC1:"), std::string::npos);
  EXPECT_EQ(CLoginSet::Load(m_folder, "cs"), values);

  // With no password attribute the same set is saved again in plain text, replacing the earlier
  // protected line.
  values.server = "Driver=x;Server=h;";
  values.db = "plain";
  ASSERT_TRUE(CLoginSet::Save(m_folder, "cs", values));
  EXPECT_NE(ReadFile(m_temp / "cs.lsd").find("server=Driver=x;Server=h;"), std::string::npos);
  EXPECT_EQ(CLoginSet::Load(m_folder, "cs"), values);
}

// When the key is lost, damaged or another one, the stored password cannot be
// opened: it reads empty, is reported, and an empty field never replaces it.
TEST_F(LoginSetTest, UnreadablePasswordIsNeverOverwrittenByAnEmptyOne) {
  // The path is read once. Each case deletes the key file first, so Save at the start of the case
  // creates a new key.
  const std::string keyPath = vantrel::protect::KeyFilePath();
  struct Case {
    const char* name;
    std::function<void()> breakKey;
    bool typedPasswordSaves;  // a newly typed password can be protected again
  };
  const Case cases[] = {
      {"key missing", [&] { std::filesystem::remove(keyPath); }, true},
      {"key damaged", [&] { std::ofstream(keyPath, std::ios::trunc) << "short"; }, false},
      {"another key",
       [&] {
         std::filesystem::remove(keyPath);
         std::string ignored;
         // Protecting any text after the removal creates a different key, so the password saved
         // under the old one no longer opens.
         ASSERT_TRUE(vantrel::protect::ProtectText("x", ignored));
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(keyPath);
    CLoginSet::Values values;
    values.pass = "stored-pw";
    values.server = "Driver=x;Pwd=in-string;";
    ASSERT_TRUE(CLoginSet::Save(m_folder, "s", values));
    const std::string before = ReadFile(m_temp / "s.lsd");
    c.breakKey();

    bool unreadable = false;
    CLoginSet::Values loaded = CLoginSet::Load(m_folder, "s", &unreadable);
    EXPECT_TRUE(unreadable);
    EXPECT_EQ(loaded.pass, "");
    EXPECT_EQ(loaded.server, "");
    // Saved again as read (another field changed): the protected values stay.
    loaded.user = "changed";
    ASSERT_TRUE(CLoginSet::Save(m_folder, "s", loaded));
    const std::string after = ReadFile(m_temp / "s.lsd");
    for (const char* key : {"pass=", "server="}) {
      const std::size_t at = before.find(key);
      ASSERT_NE(at, std::string::npos);
      // The whole "key=..." line up to '\r' is taken from before, so the ciphertext must reappear
      // byte for byte after the resave.
      const std::string line = before.substr(at, before.find('\r', at) - at);
      EXPECT_NE(after.find(line), std::string::npos) << key;
    }
    EXPECT_NE(after.find("user=changed"), std::string::npos);

    // A newly typed password replaces it, or the save fails and says why.
    loaded.pass = "typed-again";
    std::string error;
    EXPECT_EQ(CLoginSet::Save(m_folder, "s", loaded, &error), c.typedPasswordSaves);
    // The typed password never shows in plain text, whether the save succeeded or failed.
    EXPECT_EQ(ReadFile(m_temp / "s.lsd").find("typed-again"), std::string::npos);
    if (c.typedPasswordSaves) {
      EXPECT_EQ(CLoginSet::Load(m_folder, "s").pass, "typed-again");
    } else {
      EXPECT_NE(error.find("鍵ファイル"), std::string::npos) << error;
      // A failed save leaves the file exactly as the previous successful save wrote it.
      EXPECT_EQ(ReadFile(m_temp / "s.lsd"), after);
    }
  }
}

}  // namespace
