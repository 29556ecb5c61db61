/*
 * Tests how the program chooses its base folder. ResolveBaseFolder is a pure rule over
 * BaseFolderInputs. BaseFolder, UserConfigFolder and EnsureBaseFolder read the running process and
 * its environment, which ScopedEnvironment changes for the length of a test. The rule prefers
 * VANTREL_HOME, then the executable's folder when it is writable and not an installation, and
 * otherwise the XDG or HOME config folder.
 */
#include "platform/core/BaseFolder.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace vantrel::paths {
namespace {

// Returns only the permission bits, without the file type. When stat fails it records a failure
// but still returns.
unsigned ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(BaseFolderTest, Rule) {
  struct Case {
    const char* name;
    BaseFolderInputs inputs;
    std::string expected;
  };
  // Inputs in order are home, executable folder, whether that folder is writable, XDG_CONFIG_HOME,
  // HOME and whether the copy is installed. Every expected result ends in a slash. A relative XDG
  // value falls back to HOME/.config. An installed copy uses the config folder even when its bin
  // folder is writable, as it is for root.
  const Case cases[] = {
      {"home wins", {"/opt/portable", "/usr/bin/", true, "/cfg", "/home/u"}, "/opt/portable/"},
      {"home keeps its slash", {"/opt/portable/", "/usr/bin/", false, "", "/home/u"}, "/opt/portable/"},
      {"writable executable folder", {"", "/opt/vantrel/", true, "/cfg", "/home/u"}, "/opt/vantrel/"},
      {"read-only executable folder, xdg", {"", "/usr/bin/", false, "/cfg/", "/home/u"}, "/cfg/vantrel/"},
      {"read-only executable folder, no xdg", {"", "/usr/bin/", false, "", "/home/u"}, "/home/u/.config/vantrel/"},
      {"relative xdg is ignored", {"", "/usr/bin/", false, "cfg", "/home/u"}, "/home/u/.config/vantrel/"},
      {"unknown executable folder", {"", "", true, "/cfg", "/home/u"}, "/cfg/vantrel/"},
      {"installed, bin writable for root", {"", "/usr/bin/", true, "/cfg", "/home/u", true}, "/cfg/vantrel/"},
      {"installed, home still wins", {"/opt/portable", "/usr/bin/", true, "/cfg", "/home/u", true}, "/opt/portable/"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveBaseFolder(c.inputs), c.expected) << c.name;
}

TEST(BaseFolderTest, RunningProcess) {
  const std::string exe = ExecutablePath();
  ASSERT_FALSE(exe.empty());
  // Assumes the test binary is named platform_core_tests.
  EXPECT_TRUE(exe.ends_with("/platform_core_tests")) << exe;
  // ExecutableFolder keeps its trailing slash, so plain concatenation rebuilds the full path.
  EXPECT_EQ(ExecutableFolder() + "platform_core_tests", exe);

  test::TempFolder folder;
  test::ScopedEnvironment environment;
  environment.Set("VANTREL_HOME", folder.Path());
  // VANTREL_HOME given without a slash still yields a folder ending in one.
  EXPECT_EQ(BaseFolder(), folder.Path() + "/");

  // The build folder is writable, so without VANTREL_HOME the executable's
  // folder is the base folder.
  environment.Set("VANTREL_HOME", std::nullopt);
  EXPECT_EQ(BaseFolder(), ExecutableFolder());

  environment.Set("XDG_CONFIG_HOME", folder.Path());
  // An absolute XDG_CONFIG_HOME gets vantrel/ appended; with it unset, HOME/.config/vantrel/ is
  // used.
  EXPECT_EQ(UserConfigFolder(), folder.Path() + "/vantrel/");
  environment.Set("XDG_CONFIG_HOME", std::nullopt);
  environment.Set("HOME", "/home/someone");
  EXPECT_EQ(UserConfigFolder(), "/home/someone/.config/vantrel/");
}

TEST(BaseFolderTest, WritabilityOfTheExecutableFolder) {
  test::TempFolder folder;
  EXPECT_TRUE(IsWritableFolder(folder.Path() + "/"));
  // A folder that does not exist is not writable.
  EXPECT_FALSE(IsWritableFolder(folder / "missing/"));
  const std::string readOnly = folder / "ro";
  ASSERT_EQ(mkdir(readOnly.c_str(), 0555), 0);
  // Permission bits do not bind root; the rule itself is covered above.
  if (geteuid() != 0) {
    EXPECT_FALSE(IsWritableFolder(readOnly + "/"));
  }
}

// An installation is told from a portable copy by where its libraries are,
// not by whether its folder can be written.
TEST(BaseFolderTest, InstalledExecutableFolder) {
  test::TempFolder folder;
  std::filesystem::create_directories(folder / "usr/bin");
  // An installed copy is recognised by bin/ next to a private lib/vantrel folder; the other
  // folders each lack one of the two.
  std::filesystem::create_directories(folder / "usr/lib/vantrel");
  std::filesystem::create_directories(folder / "portable/bin");
  std::filesystem::create_directories(folder / "other/lib/vantrel");
  std::filesystem::create_directories(folder / "other/tools");
  struct Case {
    std::string folder;
    bool installed;
  };
  // An empty folder, standing for an unknown executable location, does not count as installed.
  const Case cases[] = {
      {folder / "usr/bin/", true},
      {folder / "portable/bin/", false},  // no private library folder
      {folder / "other/tools/", false},   // not a bin/ folder
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsInstalledExecutableFolder(c.folder), c.installed) << c.folder;
  EXPECT_FALSE(CurrentBaseFolderInputs().installedCopy);  // the build folder is a portable copy
}

TEST(BaseFolderTest, EnsureBaseFolderCreatesMissingFoldersPrivate) {
  test::TempFolder folder;
  test::ScopedEnvironment environment;
  environment.Set("VANTREL_HOME", folder / "a/b");
  ASSERT_TRUE(EnsureBaseFolder());
  EXPECT_TRUE(std::filesystem::is_directory(folder / "a/b"));
  // Every folder created on the way gets 0700, not only the last one.
  EXPECT_EQ(ModeOf(folder / "a"), 0700u);
  EXPECT_EQ(ModeOf(folder / "a/b"), 0700u);
  // A second call on an existing folder still succeeds.
  EXPECT_TRUE(EnsureBaseFolder());  // exists already

  std::ofstream(folder / "file") << "x";
  environment.Set("VANTREL_HOME", folder / "file");
  // A regular file at the path makes it fail rather than be replaced.
  EXPECT_FALSE(EnsureBaseFolder());
  environment.Set("VANTREL_HOME", folder / "file/below");
  // A file on the way to the path also makes it fail.
  EXPECT_FALSE(EnsureBaseFolder());
}

}  // namespace
}  // namespace vantrel::paths
