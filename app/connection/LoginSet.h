#pragma once
// Login sets: one small ini file per named set of connection values, kept in
// the base folder as "<name>.lsd" with the section "LOGINSET". The password is
// stored protected for the current user; a plain value found in an older file
// is still taken as the password. Any thread; no Qt.

#include <string>
#include <string_view>
#include <vector>

class CLoginSet {
 public:
  // The seven values of a set, with the defaults a missing file or key yields.
  struct Values {
    std::string dbtype = "SQLServer/MSDE";
    std::string server = "(local)";
    std::string user = "sa";
    std::string pass;
    std::string db;
    int dbaftsel = 1;
    std::string odbctype = "Microsoft";

    bool operator==(const Values&) const = default;
  };

  static constexpr const char* kSection = "LOGINSET";
  static constexpr const char* kExtension = ".lsd";

  // True when name can be a set name: not empty, not "." or "..", and free of
  // '/' and NUL, so that "<folder><name>.lsd" always lies in folder.
  static bool IsValidName(std::string_view name);

  // folder + name + ".lsd" (folder ends with '/'); empty when the name is not
  // valid, so no file outside the folder is ever read or written.
  static std::string FilePath(const std::string& folder, const std::string& name);

  // Reads the set name in folder. A missing file, key or an invalid name gives
  // the defaults; a damaged protected password gives an empty password.
  static Values Load(const std::string& folder, const std::string& name);

  // Writes the seven keys in their fixed order. The password is written
  // protected; when it cannot be protected the key is written empty rather
  // than in the clear. Returns false when the name is invalid or a key could
  // not be written.
  static bool Save(const std::string& folder, const std::string& name, const Values& values);

  // Names of the sets in folder: every "*.lsd" file with each ".lsd" removed
  // from its name ("a.lsd.lsd" lists as "a"), in file name order. Names that
  // end up empty are left out.
  static std::vector<std::string> ListNames(const std::string& folder);

  // Renames the file of set oldName to that of newName. Never replaces an
  // existing file. Returns false when either name is invalid or the rename
  // fails.
  static bool Rename(const std::string& folder, const std::string& oldName, const std::string& newName);

  // Deletes the file of set name. Returns false when the name is invalid or
  // the file could not be deleted.
  static bool Remove(const std::string& folder, const std::string& name);
};
