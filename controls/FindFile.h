#pragma once
// CFindFile: collects the names of files (and folders) that match a wildcard
// pattern in a folder and, on request, in all its subfolders. An optional
// filter callback decides which entries are kept; an optional idle callback
// runs before every directory step so that a user interface can stay alive.
// One object per thread; the callbacks run on the calling thread.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/FileFind.h"

class CFindFile {
 public:
  // Given the searched folder (ending with '/') and one entry; non-zero keeps it.
  using FilterCallback = std::function<int(const char* folder, const vantrel::files::FindData& data)>;
  // Its result, if any, is ignored.
  using IdleCallback = std::function<void()>;

  CFindFile();
  virtual ~CFindFile();

  // Stores both callbacks; either may be empty.
  void SetCallBack(FilterCallback filter, IdleCallback idle);

  // Searches folder for entries matching pattern ("*.sql"), folders left out
  // when filesOnly is non-zero, subfolders searched too when recurse is
  // non-zero. Names below the start folder carry their path relative to it
  // ("sub/deeper/name"). The entries of a folder come before those of its
  // subfolders, each folder's entries in name order. Returns the number of
  // names found: 0 for a missing or unreadable folder, -1 (list unchanged)
  // when folder or pattern is null.
  int FindFile(const char* folder, const char* pattern, int filesOnly, int recurse);

  // Number of names found by the last search.
  int GetCount() const;
  // Copies the name at index and returns 1; outside 0..count-1 empties name
  // and returns 0.
  int GetFileName(int index, std::string& name) const;
  // Non-zero when the record has the directory attribute (0x10).
  int IsDirectory(const vantrel::files::FindData& data) const;
  // Non-zero when at least one entry matches the path or pattern.
  static int IsExistFile(const char* path);

 private:
  struct FolderId {
    unsigned long long device;
    unsigned long long inode;
  };

  void Search(const std::string& folder, const std::string& relative, std::vector<FolderId>& ancestors);

  std::vector<std::string> m_aryFileNames;
  FilterCallback m_pfnFilter;
  IdleCallback m_pfnIdle;
  std::string m_strPattern;
  bool m_bFilesOnly = false;
  bool m_bRecurse = false;
};
