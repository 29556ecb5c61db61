#pragma once
// Login sets: one small ini file per named set of connection values, kept in
// the base folder as "<name>.lsd" with the section "LOGINSET". The password
// (and a connection string that holds one) is stored protected for the current
// user; a plain value found in an older file is still taken as it is. Any
// thread; no Qt.

#include <cstddef>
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

  // The longest set name in bytes that folder's file system can hold as
  // "<name>.lsd" and as that file's temporary.
  static std::size_t MaxNameBytes(const std::string& folder);

  // True when name can be a set name in folder: not empty, not "." or "..",
  // free of '/' and NUL, so that "<folder><name>.lsd" always lies in folder,
  // and not longer than MaxNameBytes(folder).
  static bool IsValidName(std::string_view name, const std::string& folder);

  // folder + name + ".lsd" (folder ends with '/'); empty when the name is not
  // valid, so no file outside the folder is ever read or written.
  static std::string FilePath(const std::string& folder, const std::string& name);

  // Reads the set name in folder. A missing file, key or an invalid name gives
  // the defaults. A protected value that cannot be opened (missing or other
  // key, damaged value) reads as empty and sets *unreadable.
  static Values Load(const std::string& folder, const std::string& name, bool* unreadable = nullptr);

  // Writes the seven keys in their fixed order. The password is written
  // protected, and so is a server or database value that holds a password
  // attribute. An empty value never replaces a protected value in the file
  // that cannot be opened now. Returns false, with a reason in *error, when
  // the name is invalid, a password cannot be protected (nothing is written
  // then) or the file could not be written.
  static bool Save(const std::string& folder, const std::string& name, const Values& values,
                   std::string* error = nullptr);

  // Names of the sets in folder: every "*.lsd" file with its trailing ".lsd"
  // removed ("a.lsd.lsd" lists as "a.lsd"), in file name order.
  static std::vector<std::string> ListNames(const std::string& folder);

  // Renames the file of set oldName to that of newName. Never replaces an
  // existing file. A set without a file (never saved) needs no rename and
  // succeeds. Returns false, with a reason in *error, when either name is
  // invalid or the rename fails.
  static bool Rename(const std::string& folder, const std::string& oldName, const std::string& newName,
                     std::string* error = nullptr);

  // Deletes the file of set name; a set without a file succeeds. Returns
  // false, with a reason in *error, when the name is invalid or the file
  // could not be deleted.
  static bool Remove(const std::string& folder, const std::string& name, std::string* error = nullptr);
};
