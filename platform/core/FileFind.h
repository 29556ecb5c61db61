#pragma once
// Enumerating the entries of one folder that match a wildcard pattern, the way
// the file-find calls of the Windows API did: '*' any run of characters, '?'
// one character, matched without regard to ASCII case, "*.*" matching every
// name. Used by EnumFiles and CFindFile. Any thread; no Qt.

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

namespace vantrel::files {

constexpr std::uint32_t kFileAttributeDirectory = 0x10;
constexpr std::uint32_t kFileAttributeNormal = 0x80;

// What a file-find step reports about one entry.
struct FindData {
  std::uint32_t dwFileAttributes = 0;  // kFileAttributeDirectory for folders
  std::uint64_t nFileSize = 0;
  std::time_t ftLastWriteTime = 0;
  std::string cFileName;               // name without folder
};

// True when name matches the wildcard pattern (no '/' in either).
bool WildcardMatch(const std::string& pattern, const std::string& name);

// Calls visit for every entry of the folder part of pathPattern whose name
// matches its last component ("/a/b/*.sql"), "." and ".." included when they
// match, in name order. visit returns false to stop. Returns false when the
// folder cannot be read (missing, not a folder, no rights); true otherwise,
// also when nothing matched.
bool FindEntries(const std::string& pathPattern, const std::function<bool(const FindData&)>& visit);

}  // namespace vantrel::files
