/*
 * Checks the remembered-name lists. It covers loading each of the three list files into the
 * application, what a load keeps or replaces, the bytes and line endings written, and the removal
 * of password parts on save. A table of member pointers runs the same checks on every list. Each
 * test works in the fixture's fresh base folder and reads files back through FileBytes.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell/NameList.h"
#include "app/shell/TolvaneApp.h"
#include "tests/appsettings/AppFixture.h"

namespace {

using vantrel::test::AppFixture;
using Names = std::vector<std::string>;

// One remembered-name list of the application: its file and operations.
struct ListCase {
  // Pointers to members let one loop call each list's load, save and names accessor on a fresh
  // application.
  const char* file;
  void (CTolvaneApp::*load)();
  void (CTolvaneApp::*save)();
  Names& (CTolvaneApp::*names)();
};

const ListCase kLists[] = {
    {"DBList.dat", &CTolvaneApp::LoadDBList, &CTolvaneApp::SaveDBList, &CTolvaneApp::DBNames},
    {"ServerList.dat", &CTolvaneApp::LoadServerList, &CTolvaneApp::SaveServerList, &CTolvaneApp::ServerNames},
    {"UserList.dat", &CTolvaneApp::LoadUserList, &CTolvaneApp::SaveUserList, &CTolvaneApp::UserNames},
};

using NameListTest = AppFixture;

// Loading keeps blank and whitespace-only lines and any padding. Saving drops empty and
// whitespace-only lines, keeps padding inside kept names, and ends every line with CRLF, even a
// last line that had none.
TEST_F(NameListTest, BlankLinesAreKeptInMemoryAndDroppedOnSave) {
  for (const ListCase& list : kLists) {
    SCOPED_TRACE(list.file);
    m_home.AddFile(list.file, "alpha\r\n\r\n \t \r\n  padded  \r\nlast");
    CTolvaneApp app;
    (app.*list.load)();
    EXPECT_EQ((app.*list.names)(), (Names{"alpha", "", " \t ", "  padded  ", "last"}));

    (app.*list.save)();
    EXPECT_EQ(FileBytes(list.file), "alpha\r\n  padded  \r\nlast\r\n");
    // The other lists' files are not touched.
    for (const ListCase& other : kLists) {
      if (&other != &list) {
        EXPECT_EQ(FileBytes(other.file), "") << other.file;
      }
    }
    // Removing the file lets the next list's check find every other list's file absent again.
    std::filesystem::remove(m_home / list.file);
  }
}

TEST_F(NameListTest, LoadReplacesTheListAndAMissingFileLeavesItAlone) {
  CNameList list(m_home / "ServerList.dat");
  list.Names() = {"kept"};
  // A missing file leaves the names already in memory.
  list.Load();
  EXPECT_EQ(list.Names(), Names{"kept"});

  m_home.AddFile("ServerList.dat", "one\ntwo\n");  // LF alone is read as well
  list.Load();
  EXPECT_EQ(list.Names(), (Names{"one", "two"}));

  // An existing empty file clears the list, unlike a missing one.
  m_home.AddFile("ServerList.dat", "");
  list.Load();
  EXPECT_TRUE(list.Names().empty());
}

TEST_F(NameListTest, FilesAreCp932WithCrLf) {
  const std::string cp932Test = "\x83\x65\x83\x58\x83\x67";  // "テスト"
  m_home.AddFile("DBList.dat", cp932Test + "\r\nplain\r\n");
  CNameList list(m_home / "DBList.dat");
  list.Load();
  EXPECT_EQ(list.Names(), (Names{"テスト", "plain"}));

  list.Names().push_back("売上");
  ASSERT_TRUE(list.Save());
  // Added names are written back in the same encoding as the names that were read.
  EXPECT_EQ(FileBytes("DBList.dat"), cp932Test + "\r\nplain\r\n\x94\x84\x8f\xe3\r\n");
}

TEST_F(NameListTest, AllBlankListWritesAnEmptyFile) {
  CNameList list(m_home / "UserList.dat");
  list.Names() = {"", "   "};
  // Save creates the file even when every name is dropped.
  ASSERT_TRUE(list.Save());
  EXPECT_TRUE(std::filesystem::exists(m_home / "UserList.dat"));
  EXPECT_EQ(FileBytes("UserList.dat"), "");
}

}  // namespace

namespace {

// A list written before passwords were kept out of it loses them on its next save.
TEST_F(NameListTest, SaveDropsPasswordsOfConnectionStrings) {
  CNameList list(m_home / "ServerList.dat");
  // Each "Pwd=...;" part is removed, and a name left empty by that is dropped like a blank one.
  list.Names() = {"Driver=x;Server=h;Pwd=secret;", "Pwd=only;", "plain"};
  ASSERT_TRUE(list.Save());
  EXPECT_EQ(FileBytes("ServerList.dat"), "Driver=x;Server=h;\r\nplain\r\n");
}

}  // namespace
