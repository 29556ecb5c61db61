/*
 * Works out which folder the program keeps its files in on Linux. CurrentBaseFolderInputs gathers
 * the environment and file system facts, and the Resolve functions decide from those inputs alone,
 * so they can be checked with made-up inputs. The order is VANTREL_HOME, then the executable's own
 * folder when it is writable and not an installed copy, then the user's configuration folder.
 * Resolved folders always end with a slash.
 */
#include "platform/core/BaseFolder.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel::paths {
namespace {

std::string WithTrailingSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  return folder;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string PasswordDatabaseHome() {
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  // A failed lookup and a user with no entry both give an empty home.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return {};
  return found->pw_dir ? std::string(found->pw_dir) : std::string();
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool IsWritableFolder(const std::string& folder) {
  return !folder.empty() && IsFolder(folder) && access(folder.c_str(), W_OK) == 0;
}

bool IsInstalledExecutableFolder(const std::string& executableFolder) {
  // ExecutableFolder ends with a slash, so "/usr/bin/" matches and kInstalledLibraryFolder is
  // appended directly.
  return executableFolder.ends_with("/bin/") && IsFolder(executableFolder + kInstalledLibraryFolder);
}

BaseFolderInputs CurrentBaseFolderInputs() {
  BaseFolderInputs inputs;
  inputs.vantrelHome = Environment("VANTREL_HOME");
  inputs.executableFolder = ExecutableFolder();
  inputs.executableFolderWritable = IsWritableFolder(inputs.executableFolder);
  inputs.installedCopy = IsInstalledExecutableFolder(inputs.executableFolder);
  inputs.xdgConfigHome = Environment("XDG_CONFIG_HOME");
  inputs.userHome = Environment("HOME");
  if (inputs.userHome.empty()) inputs.userHome = PasswordDatabaseHome();
  return inputs;
}

std::string ResolveUserConfigFolder(const BaseFolderInputs& inputs) {
  // A relative XDG_CONFIG_HOME is ignored and falls through to HOME: "/h/.cfg" gives
  // "/h/.cfg/vantrel/", while "cfg" gives "<home>/.config/vantrel/".
  if (!inputs.xdgConfigHome.empty() && inputs.xdgConfigHome.front() == '/') {
    return WithTrailingSlash(inputs.xdgConfigHome) + "vantrel/";
  }
  // Without any home the folder is relative to the working directory, which
  // is still better than writing into the root folder.
  const std::string home = inputs.userHome.empty() ? std::string() : WithTrailingSlash(inputs.userHome);
  return home + ".config/vantrel/";
}

std::string ResolveBaseFolder(const BaseFolderInputs& inputs) {
  if (!inputs.vantrelHome.empty()) return WithTrailingSlash(inputs.vantrelHome);
  // A writable folder such as "/opt/v/bin/" without the installed library folder beside it is used
  // as the base.
  if (!inputs.executableFolder.empty() && inputs.executableFolderWritable && !inputs.installedCopy) {
    return WithTrailingSlash(inputs.executableFolder);
  }
  return ResolveUserConfigFolder(inputs);
}

// Each call reads the environment again, so a changed VANTREL_HOME takes effect on the next call.
std::string BaseFolder() { return ResolveBaseFolder(CurrentBaseFolderInputs()); }

std::string UserConfigFolder() { return ResolveUserConfigFolder(CurrentBaseFolderInputs()); }

std::string ExecutablePath() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    // readlink writes no terminating zero, and a length that fills the buffer may be cut.
    if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(length));
    buffer.resize(buffer.size() * 2);  // the path was cut: try again with room
  }
}

std::string ExecutableFolder() {
  const std::string path = ExecutablePath();
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}

bool EnsureFolder(const std::string& folder, unsigned mode) {
  if (folder.empty()) return false;
  if (IsFolder(folder)) return true;
  // Create each missing component from the top down.
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    // Starting after pos skips a leading slash. For "/a/b" the parts are "/a" and then "/a/b";
    // npos takes the whole path and ends the loop.
    pos = folder.find('/', pos + 1);
    const std::string part = folder.substr(0, pos);
    if (part.empty() || IsFolder(part)) continue;
    // EEXIST is tolerated, since another process may create the same part at the same moment.
    if (mkdir(part.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
  }
  // Fails when something that is not a folder sits at one of the names.
  return IsFolder(folder);
}

bool EnsureBaseFolder() { return EnsureFolder(BaseFolder()); }

}  // namespace vantrel::paths
