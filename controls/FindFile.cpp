/*
 * Gathers the names of entries that match a wildcard pattern in one folder and, if asked, in its
 * subfolders. FindFile resets the result list and options, then Search walks the tree depth first.
 * In each folder, one enumeration of the pattern collects matches through the optional filter, and
 * a second enumeration of "*" collects the subfolders to descend into. A stack of device and inode
 * pairs for the folders on the current path stops a link from leading back up that path. Results
 * stay in the list until the next search.
 */
#include "controls/FindFile.h"

#include <algorithm>
#include <utility>

#include <sys/stat.h>

#include "common/log/AppLogWriter.h"

using vantrel::files::FindData;

namespace {

// These names stand for the folder itself and its parent, so skipping them keeps them out of the
// results and out of the recursion.
bool IsDotName(const std::string& name) { return name == "." || name == ".."; }

bool HasDirectoryBit(const FindData& data) {
  return (data.dwFileAttributes & vantrel::files::kFileAttributeDirectory) != 0;
}

}  // namespace

CFindFile::CFindFile() = default;

CFindFile::~CFindFile() = default;

void CFindFile::SetCallBack(FilterCallback filter, IdleCallback idle) {
  m_pfnFilter = std::move(filter);
  m_pfnIdle = std::move(idle);
}

int CFindFile::FindFile(const char* folder, const char* pattern, int filesOnly, int recurse) {
  if (folder == nullptr || pattern == nullptr) {
    // Returns before any state is touched, so the results of the previous search stay readable.
    return -1;
  }
  m_aryFileNames.clear();
  m_strPattern = pattern;
  m_bFilesOnly = filesOnly != 0;
  m_bRecurse = recurse != 0;

  std::string start = folder;
  if (start.empty() || start.back() != '/') {
    // Search joins names straight onto this prefix: "data" becomes "data/".
    start += '/';
  }
  std::vector<FolderId> ancestors;
  Search(start, std::string(), ancestors);
  return GetCount();
}

void CFindFile::Search(const std::string& folder, const std::string& relative, std::vector<FolderId>& ancestors) {
  // A link back to a folder on the current path would make the walk endless.
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) {
    const FolderId id{static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)};
    const bool seen = std::any_of(ancestors.begin(), ancestors.end(), [&id](const FolderId& a) {
      return a.device == id.device && a.inode == id.inode;
    });
    if (seen) {
      return;
    }
    ancestors.push_back(id);
  } else {
    // Without a stat result the cycle check is skipped, but an all-ones placeholder is still
    // pushed so that the pop at the end stays paired.
    ancestors.push_back(FolderId{~0ull, ~0ull});
  }

  vantrel::applog::WriteAppLog(folder.c_str());

  // The idle callback runs before each entry is asked for, and once more
  // before the enumeration learns that there are no more.
  const auto idle = [this] {
    if (m_pfnIdle) {
      m_pfnIdle();
    }
  };

  idle();
  vantrel::files::FindEntries(folder + m_strPattern, [&](const FindData& data) {
    const std::string& name = data.cFileName;
    if (!name.empty() && !IsDotName(name) && !(m_bFilesOnly && HasDirectoryBit(data))) {
      if (!m_pfnFilter || m_pfnFilter(folder.c_str(), data) != 0) {
        // Example: relative "sub/deeper" and name "a.sql" give "sub/deeper/a.sql"; in the start
        // folder relative is empty, so "a.sql" is stored bare.
        m_aryFileNames.push_back(relative.empty() ? name : relative + "/" + name);
      }
    }
    idle();
    return true;
  });

  if (m_bRecurse) {
    std::vector<std::string> subfolders;
    idle();
    // Subfolders are listed with "*" because their names need not match the pattern: "*.sql" would
    // pass over a folder named "scripts".
    vantrel::files::FindEntries(folder + "*", [&](const FindData& data) {
      if (HasDirectoryBit(data) && !data.cFileName.empty() && !IsDotName(data.cFileName)) {
        subfolders.push_back(data.cFileName);
      }
      idle();
      return true;
    });
    // Recursion waits until this folder's enumerations are over, so every match of this folder
    // comes before any match from its subfolders.
    for (const std::string& sub : subfolders) {
      Search(folder + sub + "/", relative.empty() ? sub : relative + "/" + sub, ancestors);
    }
  }
  ancestors.pop_back();
}

int CFindFile::GetCount() const { return static_cast<int>(m_aryFileNames.size()); }

int CFindFile::GetFileName(int index, std::string& name) const {
  if (index < 0 || index >= GetCount()) {
    name.clear();
    return 0;
  }
  name = m_aryFileNames[static_cast<size_t>(index)];
  return 1;
}

int CFindFile::IsDirectory(const FindData& data) const { return HasDirectoryBit(data) ? 1 : 0; }

int CFindFile::IsExistFile(const char* path) {
  if (path == nullptr) {
    return 0;
  }
  bool found = false;
  vantrel::files::FindEntries(path, [&found](const FindData&) {
    found = true;
    return false;
  });
  return found ? 1 : 0;
}
