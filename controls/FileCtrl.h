#pragma once
// CFileCtrl: creating a folder with all its missing parents, and testing
// whether a folder exists. All operations are static; any thread.

class CFileCtrl {
 public:
  virtual ~CFileCtrl();

  // Creates every missing folder of path ('/'-separated, trailing '/'
  // allowed). Returns non-zero when the whole path exists as a folder
  // afterwards; 0 for a null or empty path, or when a step cannot be made
  // (no rights, or a file in the way: then nothing is created).
  static int CreateDirectory(const char* path);

  // Non-zero when an entry matching path (a name or a wildcard pattern, see
  // vantrel::files::WildcardMatch) is a folder. 0 for null or no match.
  static int IsExistDir(const char* path);
};
