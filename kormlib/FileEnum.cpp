/*
 * Tests for a plain file with stat and lists matching files through the platform's find function,
 * skipping folders and counting only the entries handed to the callback.
 */
#include "kormlib/FileEnum.h"

#include <string>

#include <sys/stat.h>

BOOL IsFileExsist(const char* path) {
  struct stat info {};
  if (path == nullptr || stat(path, &info) != 0) {
    return FALSE;
  }
  // stat follows symbolic links, so a link to a file counts as a file.
  return S_ISDIR(info.st_mode) ? FALSE : TRUE;
}

int EnumFiles(EnumFilesCallback callback, const char* pattern, void* userData) {
  if (callback == nullptr || pattern == nullptr) {
    return 0;
  }
  int count = 0;
  vantrel::files::FindEntries(pattern, [&](const vantrel::files::FindData& entry) {
    // Folders (with "." and "..") are not files to the callers.
    if ((entry.dwFileAttributes & vantrel::files::kFileAttributeDirectory) != 0) {
      return true;
    }
    ++count;
    // The file is counted even when the callback stops the listing by returning FALSE.
    return callback(0, &entry, userData) != FALSE;
  });
  return count;
}
