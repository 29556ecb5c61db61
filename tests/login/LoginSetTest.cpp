#include "app/connection/LoginSet.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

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
    m_env.Set("XDG_CONFIG_HOME", m_temp / "config");
    m_folder = m_temp.Path() + "/";
  }

  TempFolder m_temp;
  ScopedEnvironment m_env;
  std::string m_folder;
};

TEST_F(LoginSetTest, NamesThatWouldLeaveTheFolderAreRefused) {
  struct Case {
    const char* name;
    bool valid;
  };
  const Case cases[] = {{"prod", true}, {"a.lsd", true}, {"日本語", true}, {"", false},
                        {".", false},   {"..", false},   {"a/b", false},  {"../x", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CLoginSet::IsValidName(c.name), c.valid);
    EXPECT_EQ(CLoginSet::FilePath(m_folder, c.name).empty(), !c.valid);
    EXPECT_EQ(CLoginSet::Save(m_folder, c.name, {}), c.valid);
  }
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
  std::size_t last = 0;
  for (const char* key : keys) {
    SCOPED_TRACE(key);
    const std::size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos);
    EXPECT_GE(at, last);
    last = at;
  }
  EXPECT_EQ(CLoginSet::Load(m_folder, "prod"), values);
}

TEST_F(LoginSetTest, ReadsDefaultsPlainAndDamagedPasswords) {
  EXPECT_EQ(CLoginSet::Load(m_folder, "missing"), CLoginSet::Values{});

  m_temp.AddFile("old.lsd", "[LOGINSET]\r\npass=plainpw\r\n");
  const CLoginSet::Values old = CLoginSet::Load(m_folder, "old");
  EXPECT_EQ(old.pass, "plainpw");
  EXPECT_EQ(old.server, "(local)");
  EXPECT_EQ(old.dbaftsel, 1);

  m_temp.AddFile("bad.lsd", "[LOGINSET]\r\npass=ENC1:!!notbase64\r\n");
  EXPECT_EQ(CLoginSet::Load(m_folder, "bad").pass, "");

  // A long password survives up to the value size once it went through its
  // longer protected form.
  CLoginSet::Values longPass;
  longPass.pass = std::string(300, 'p');
  ASSERT_TRUE(CLoginSet::Save(m_folder, "long", longPass));
  EXPECT_EQ(CLoginSet::Load(m_folder, "long").pass, std::string(259, 'p'));
}

TEST_F(LoginSetTest, ListsRenamesAndRemoves) {
  m_temp.AddFile("b.lsd");
  m_temp.AddFile("a.lsd.lsd");
  m_temp.AddFile("c.txt");
  m_temp.AddFolder("d.lsd");
  EXPECT_EQ(CLoginSet::ListNames(m_folder), (std::vector<std::string>{"a", "b"}));

  // Renaming never replaces another set's file.
  m_temp.AddFile("c.lsd", "keep");
  EXPECT_FALSE(CLoginSet::Rename(m_folder, "b", "c"));
  EXPECT_EQ(ReadFile(m_temp / "c.lsd"), "keep");
  EXPECT_TRUE(CLoginSet::Rename(m_folder, "b", "e"));
  EXPECT_TRUE(std::filesystem::exists(m_temp / "e.lsd"));
  EXPECT_FALSE(CLoginSet::Rename(m_folder, "e", "../e"));

  EXPECT_TRUE(CLoginSet::Remove(m_folder, "e"));
  EXPECT_FALSE(std::filesystem::exists(m_temp / "e.lsd"));
  EXPECT_FALSE(CLoginSet::Remove(m_folder, ".."));
}

}  // namespace
