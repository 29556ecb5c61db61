#include "controls/FileCtrl.h"

#include <cerrno>
#include <string>

#include <sys/stat.h>

#include "platform/core/FileFind.h"

namespace {

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// One step of the walk: an existing folder is left alone; anything else is
// created. Another process creating it at the same moment is no failure.
bool MakeStep(const std::string& step) {
  if (IsFolder(step)) {
    return true;
  }
  if (::mkdir(step.c_str(), 0777) == 0) {
    return true;
  }
  return errno == EEXIST && IsFolder(step);
}

}  // namespace

CFileCtrl::~CFileCtrl() = default;

int CFileCtrl::CreateDirectory(const char* path) {
  if (path == nullptr || *path == '\0') {
    return 0;
  }
  std::string copy = path;
  while (!copy.empty() && copy.back() == '/') {
    copy.pop_back();
  }
  // Every prefix up to a '/' is a step, then the whole path. The empty prefix
  // before a leading '/' is the root, which always exists (like a bare drive).
  for (size_t slash = copy.find('/'); slash != std::string::npos; slash = copy.find('/', slash + 1)) {
    if (slash == 0) {
      continue;
    }
    if (!MakeStep(copy.substr(0, slash))) {
      return 0;
    }
  }
  if (copy.empty()) {
    return 1;  // the path was "/" (or "//"): the root
  }
  return MakeStep(copy) ? 1 : 0;
}

int CFileCtrl::IsExistDir(const char* path) {
  if (path == nullptr || *path == '\0') {
    return 0;
  }
  std::string pattern = path;
  // A trailing '/' names the same folder; the root has no entry to match.
  while (!pattern.empty() && pattern.back() == '/') {
    pattern.pop_back();
  }
  if (pattern.empty()) {
    return IsFolder("/") ? 1 : 0;
  }
  bool found = false;
  vantrel::files::FindEntries(pattern, [&found](const vantrel::files::FindData& data) {
    found = (data.dwFileAttributes & vantrel::files::kFileAttributeDirectory) != 0;
    return !found;
  });
  return found ? 1 : 0;
}
