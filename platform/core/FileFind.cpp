#include "platform/core/FileFind.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace vantrel::files {

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Bytes of the UTF-8 character that starts at name[i] (1 for a stray byte).
size_t CharacterLength(const std::string& name, size_t i) {
  size_t n = 1;
  while (i + n < name.size() && (static_cast<unsigned char>(name[i + n]) & 0xC0) == 0x80) {
    ++n;
  }
  return n;
}

// Plain wildcard match: '*' any run of bytes, '?' one character. Iterative,
// with one back-tracking point for the last '*', so no pattern can make it
// slow or deep.
bool MatchPlain(const std::string& pattern, const std::string& name) {
  size_t p = 0;
  size_t n = 0;
  size_t starP = std::string::npos;
  size_t starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n += CharacterLength(name, n);
    } else if (p < pattern.size() && LowerAscii(pattern[p]) == LowerAscii(name[n])) {
      ++p;
      ++n;
    } else if (starP != std::string::npos) {
      p = starP + 1;
      n = starN + CharacterLength(name, starN);
      starN = n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') {
    ++p;
  }
  return p == pattern.size();
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

bool WildcardMatch(const std::string& pattern, const std::string& name) {
  if (MatchPlain(pattern, name)) {
    return true;
  }
  // As on the platform this stands in for, a final ".*" also matches a name
  // without an extension: "*.*" matches "Makefile", "readme.*" matches "readme".
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
      name.find('.') == std::string::npos) {
    return MatchPlain(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

bool FindEntries(const std::string& pathPattern, const std::function<bool(const FindData&)>& visit) {
  const size_t slash = pathPattern.rfind('/');
  std::string folder;
  std::string pattern;
  if (slash == std::string::npos) {
    folder = ".";
    pattern = pathPattern;
  } else {
    folder = slash == 0 ? "/" : pathPattern.substr(0, slash);
    pattern = pathPattern.substr(slash + 1);
  }

  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) {
    return false;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string name = entry->d_name;
    if (WildcardMatch(pattern, name)) {
      names.push_back(std::move(name));
    }
  }
  dir.reset();
  std::sort(names.begin(), names.end());

  const std::string prefix = folder == "/" ? folder : folder + "/";
  for (std::string& name : names) {
    FindData data;
    const std::string path = prefix + name;
    struct stat info {};
    // A link reports what it points to, as a shortcut-free folder would; a
    // dangling link still shows up, as the link itself.
    if (::stat(path.c_str(), &info) == 0 || ::lstat(path.c_str(), &info) == 0) {
      data.dwFileAttributes = S_ISDIR(info.st_mode) ? kFileAttributeDirectory : kFileAttributeNormal;
      data.nFileSize = S_ISDIR(info.st_mode) ? 0 : static_cast<std::uint64_t>(info.st_size);
      data.ftLastWriteTime = info.st_mtime;
    } else {
      // Removed between listing and reading: it was there, report it plainly.
      data.dwFileAttributes = kFileAttributeNormal;
    }
    data.cFileName = std::move(name);
    if (!visit(data)) {
      break;
    }
  }
  return true;
}

}  // namespace vantrel::files
