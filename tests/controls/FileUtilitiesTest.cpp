/*
 * Checks the file helpers: CBaseData's paths beside the executable, CFileCtrl's folder creation
 * and existence check, and CFindFile's search. CFindFile gathers the names that fit a pattern
 * below a start folder into a list that is read back by index. A filter callback sees each
 * candidate's folder and record and keeps it by returning 1, and an idle callback runs as the walk
 * goes. A list stays in place when a later FindFile call gets null arguments, but a call on a
 * missing folder empties it.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <errno.h>

#include <gtest/gtest.h>

#include "controls/BaseData.h"
#include "controls/FileCtrl.h"
#include "controls/FindFile.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using vantrel::files::FindData;
using vantrel::test::TempFolder;

namespace {

// Every entry below root, as relative paths, to see what an operation changed.
std::vector<std::string> Tree(const std::string& root) {
  std::vector<std::string> entries;
  // The recursive listing includes folders as well as files; sorting makes the snapshot
  // independent of directory order.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    entries.push_back(fs::relative(entry.path(), root).string());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::vector<std::string> Names(const CFindFile& find) {
  std::vector<std::string> names;
  std::string name;
  for (int i = 0; i < find.GetCount(); ++i) {
    // Every index below GetCount should be found; names come back relative to the start folder, as
    // in "sub/b.sql".
    EXPECT_EQ(find.GetFileName(i, name), 1);
    names.push_back(name);
  }
  return names;
}

// Paths are worked out once per process; before that they are empty.
TEST(BaseDataTest, PathsAreEmptyUntilSetPathAndThenNameTheExecutable) {
  // These paths are kept per process, so the empty check holds only while nothing earlier in the
  // same process has called SetPath.
  EXPECT_STREQ(CBaseData::GetBasePath(), "");
  EXPECT_STREQ(CBaseData::GetInifilePath(), "");

  CBaseData::SetPath();
  // On Linux, /proc/self/exe links to the running binary; the expected base path is its folder,
  // including the trailing '/'.
  const std::string exe = fs::read_symlink("/proc/self/exe").string();
  const std::string folder = exe.substr(0, exe.rfind('/') + 1);
  EXPECT_EQ(CBaseData::GetBasePath(), folder);
  // program_invocation_short_name is the GNU name of the program without its folder, so the ini
  // file sits beside the executable and shares its name.
  EXPECT_EQ(std::string(CBaseData::GetInifilePath()), folder + program_invocation_short_name + ".ini");
}

TEST(FileCtrlTest, CreatesEveryMissingLevel) {
  TempFolder root;
  // A trailing '/' is accepted, and all three missing levels are made in one call.
  EXPECT_EQ(CFileCtrl::CreateDirectory((root / "one/two/three/").c_str()), 1);
  EXPECT_TRUE(fs::is_directory(root / "one/two/three"));

  // Doubled separators are harmless.
  EXPECT_EQ(CFileCtrl::CreateDirectory((root / "x//y").c_str()), 1);
  EXPECT_TRUE(fs::is_directory(root / "x/y"));
}

TEST(FileCtrlTest, ExistingPathIsSuccessWithoutChange) {
  TempFolder root;
  root.AddFolder("a/b");
  const std::vector<std::string> before = Tree(root.Path());
  EXPECT_EQ(CFileCtrl::CreateDirectory((root / "a/b").c_str()), 1);
  EXPECT_EQ(CFileCtrl::CreateDirectory((root / "a/b//").c_str()), 1);
  // The root itself counts as an existing folder.
  EXPECT_EQ(CFileCtrl::CreateDirectory("/"), 1);
  EXPECT_EQ(Tree(root.Path()), before);
}

TEST(FileCtrlTest, FileInTheWayFailsAndChangesNothing) {
  TempFolder root;
  root.AddFile("a/file", "content");
  const std::vector<std::string> before = Tree(root.Path());
  // Both the file's own path and a path through it fail. Tree and the size of 7, the length of
  // "content", show that the file was neither replaced nor emptied.
  EXPECT_EQ(CFileCtrl::CreateDirectory((root / "a/file").c_str()), 0);
  EXPECT_EQ(CFileCtrl::CreateDirectory((root / "a/file/sub/deeper").c_str()), 0);
  EXPECT_EQ(Tree(root.Path()), before);
  EXPECT_TRUE(fs::is_regular_file(root / "a/file"));
  EXPECT_EQ(fs::file_size(root / "a/file"), 7u);
}

TEST(FileCtrlTest, NullOrEmptyPathFails) {
  EXPECT_EQ(CFileCtrl::CreateDirectory(nullptr), 0);
  EXPECT_EQ(CFileCtrl::CreateDirectory(""), 0);
  EXPECT_EQ(CFileCtrl::IsExistDir(nullptr), 0);
  EXPECT_EQ(CFileCtrl::IsExistDir(""), 0);
}

TEST(FileCtrlTest, IsExistDirTellsFoldersFromFilesAndMissingPaths) {
  TempFolder root;
  root.AddFolder("sub");
  root.AddFile("file");
  struct Case {
    std::string path;
    int exists;
  };
  // Names match regardless of case ("SUB") and may hold wildcards: "s*" finds the folder sub,
  // while "f*" finds only the file and so gives 0.
  const Case cases[] = {
      {root.Path(), 1},       {root / "sub", 1},     {root / "sub/", 1},      {root / "SUB", 1},
      {root / "s*", 1},       {root / "file", 0},    {root / "missing", 0},   {root / "missing/sub", 0},
      {root / "f*", 0},       {"/", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CFileCtrl::IsExistDir(c.path.c_str()), c.exists) << c.path;
  }
}

// root: a.sql, notes.txt, dir.sql/ (a folder), sub/b.sql, sub/c.sql, sub/deeper/d.sql
class FindFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root.AddFile("a.sql");
    m_root.AddFile("notes.txt");
    m_root.AddFolder("dir.sql");
    m_root.AddFile("sub/c.sql", "");
    m_root.AddFile("sub/b.sql", "bb");
    m_root.AddFile("sub/deeper/d.sql");
  }
  TempFolder m_root;
  CFindFile m_find;
};

TEST_F(FindFileTest, FlagsDecideFoldersAndDepth) {
  struct Case {
    int filesOnly;
    int recurse;
    std::vector<std::string> names;
  };
  // filesOnly drops the folder dir.sql even though its name fits. Recursion enters sub and
  // sub/deeper although those names do not fit "*.sql", so the pattern filters only what is
  // listed.
  const Case cases[] = {
      {1, 0, {"a.sql"}},
      {0, 0, {"a.sql", "dir.sql"}},
      // A folder's own entries come first, then each subfolder in name order.
      {1, 1, {"a.sql", "sub/b.sql", "sub/c.sql", "sub/deeper/d.sql"}},
      {0, 1, {"a.sql", "dir.sql", "sub/b.sql", "sub/c.sql", "sub/deeper/d.sql"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "filesOnly " << c.filesOnly << " recurse " << c.recurse);
    // The return value is the number of names found.
    EXPECT_EQ(m_find.FindFile(m_root.Path().c_str(), "*.sql", c.filesOnly, c.recurse),
              static_cast<int>(c.names.size()));
    EXPECT_EQ(Names(m_find), c.names);
  }
  // A trailing '/' on the start folder changes nothing.
  EXPECT_EQ(m_find.FindFile((m_root.Path() + "/").c_str(), "*.SQL", 1, 0), 1);
}

TEST_F(FindFileTest, NullArgumentsKeepThePreviousList) {
  ASSERT_EQ(m_find.FindFile(m_root.Path().c_str(), "*", 1, 0), 2);
  // -1 marks a null argument, and the list from the earlier search is kept.
  EXPECT_EQ(m_find.FindFile(m_root.Path().c_str(), nullptr, 1, 0), -1);
  EXPECT_EQ(m_find.FindFile(nullptr, "*", 1, 0), -1);
  EXPECT_EQ(Names(m_find), (std::vector<std::string>{"a.sql", "notes.txt"}));
}

TEST_F(FindFileTest, MissingFolderFindsNothing) {
  ASSERT_EQ(m_find.FindFile(m_root.Path().c_str(), "*", 1, 0), 2);
  // A missing start folder is not an argument error: the call returns 0 and empties the list the
  // earlier call built.
  EXPECT_EQ(m_find.FindFile((m_root / "missing").c_str(), "*", 1, 1), 0);
  EXPECT_EQ(m_find.GetCount(), 0);
}

TEST_F(FindFileTest, GetFileNameOutsideTheListEmptiesTheName) {
  ASSERT_EQ(m_find.FindFile(m_root.Path().c_str(), "*.sql", 1, 0), 1);
  for (const int index : {-1, 1, 100}) {
    std::string name = "stale";
    // Negative and past-the-end indexes both return 0 and clear the caller's string instead of
    // leaving it stale.
    EXPECT_EQ(m_find.GetFileName(index, name), 0) << index;
    EXPECT_EQ(name, "") << index;
  }
}

TEST_F(FindFileTest, FilterSeesFolderAndRecordAndDecides) {
  std::vector<std::string> folders;
  m_find.SetCallBack(
      [&folders](const char* folder, const FindData& data) {
        // The folder string ends in '/', so appending the entry name gives its full path.
        // Returning 1 keeps an entry; here that is only sub/b.sql, the one file holding more than
        // one byte.
        folders.push_back(std::string(folder) + data.cFileName);
        return data.nFileSize > 1 ? 1 : 0;
      },
      nullptr);
  EXPECT_EQ(m_find.FindFile(m_root.Path().c_str(), "*.sql", 1, 1), 1);
  EXPECT_EQ(Names(m_find), (std::vector<std::string>{"sub/b.sql"}));
  // With filesOnly set, the filter is offered files only, never dir.sql or the subfolders.
  EXPECT_EQ(folders, (std::vector<std::string>{m_root / "a.sql", m_root / "sub/b.sql", m_root / "sub/c.sql",
                                               m_root / "sub/deeper/d.sql"}));

  m_find.SetCallBack([](const char*, const FindData&) { return 0; }, nullptr);
  // A filter that rejects everything leaves a count of 0, even with folders included.
  EXPECT_EQ(m_find.FindFile(m_root.Path().c_str(), "*", 0, 1), 0);
  EXPECT_EQ(m_find.GetCount(), 0);
}

TEST_F(FindFileTest, IdleCallbackRunsBeforeEveryEntry) {
  int idles = 0;
  int entries = 0;
  m_find.SetCallBack(
      [&](const char*, const FindData&) {
        // Each entry is preceded by its own idle call.
        EXPECT_GT(idles, entries);
        ++entries;
        return 1;
      },
      [&idles] { ++idles; });
  m_find.FindFile(m_root.Path().c_str(), "*", 0, 1);
  EXPECT_EQ(entries, 8);  // 4 in the root, 3 in sub, 1 in sub/deeper
  // Idle calls outnumber entries, so at least one idle call is not paired with an entry.
  EXPECT_GT(idles, entries);
}

TEST_F(FindFileTest, LinkBackToAnAncestorDoesNotLoop) {
  fs::create_directory_symlink(m_root.Path(), m_root / "sub/up");
  // The link makes sub/up point back at the root. The count stays at the 4 found without it, so
  // the walk does not keep descending through the link.
  EXPECT_EQ(m_find.FindFile(m_root.Path().c_str(), "*.sql", 1, 1), 4);
  EXPECT_EQ(Names(m_find), (std::vector<std::string>{"a.sql", "sub/b.sql", "sub/c.sql", "sub/deeper/d.sql"}));
}

TEST_F(FindFileTest, IsExistFileAndIsDirectory) {
  // IsExistFile accepts a wildcard pattern and gives 1 when anything matches it.
  EXPECT_EQ(CFindFile::IsExistFile((m_root / "*.sql").c_str()), 1);
  EXPECT_EQ(CFindFile::IsExistFile((m_root / "notes.txt").c_str()), 1);
  EXPECT_EQ(CFindFile::IsExistFile((m_root / "*.none").c_str()), 0);
  EXPECT_EQ(CFindFile::IsExistFile((m_root / "missing/*").c_str()), 0);
  EXPECT_EQ(CFindFile::IsExistFile(nullptr), 0);

  FindData data;
  data.dwFileAttributes = vantrel::files::kFileAttributeDirectory;
  // IsDirectory goes by the directory bit in the record's attributes.
  EXPECT_NE(m_find.IsDirectory(data), 0);
  data.dwFileAttributes = vantrel::files::kFileAttributeNormal;
  EXPECT_EQ(m_find.IsDirectory(data), 0);
}

}  // namespace
