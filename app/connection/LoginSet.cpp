#include "app/connection/LoginSet.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

#include "app/connection/PasswordAttributes.h"
#include "kormlib/FileEnum.h"
#include "kormlib/IniFile.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/ProtectedData.h"

namespace {

// Strings are read into buffers of this size, so at most 259 bytes survive.
constexpr int kValueBufferSize = 260;
// The protected form of a 259-byte value is about 410 bytes long; it is read
// whole and only the value it holds is cut to the value size.
constexpr int kStoredSecretBufferSize = 1024;
// Used when the file system does not say how long a name may be.
constexpr long kDefaultNameMax = 255;

std::string ReadString(const char* key, const char* defaultValue, const std::string& path, int bufferSize) {
  std::vector<char> buffer(static_cast<std::size_t>(bufferSize), '\0');
  GetInifileString(CLoginSet::kSection, key, defaultValue, buffer.data(), bufferSize, path.c_str());
  return std::string(buffer.data());
}

// Cuts text to at most maxBytes without splitting a UTF-8 character.
std::string CutToBytes(std::string text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

// A value that may be stored protected. A damaged protected value reads as
// empty (never as the stored text) and is reported through unreadable.
std::string ReadSecret(const char* key, const char* defaultValue, const std::string& path, bool& unreadable) {
  const std::string stored = ReadString(key, defaultValue, path, kStoredSecretBufferSize);
  std::string plain;
  if (!vantrel::protect::UnprotectText(stored, plain)) unreadable = true;
  return CutToBytes(plain, kValueBufferSize - 1);
}

// What to write under key for value: the protected form when secret. An
// empty value keeps a protected value already in the file that cannot be
// opened now (its key is missing or damaged): the user never saw it, so the
// empty field is no decision to drop it. False when value cannot be protected.
bool StoredForm(const std::string& path, const char* key, const std::string& value, bool secret,
                std::string& stored) {
  stored.clear();
  if (value.empty()) {
    const std::string existing = ReadString(key, "", path, kStoredSecretBufferSize);
    std::string plain;
    if (vantrel::protect::IsProtected(existing) && !vantrel::protect::UnprotectText(existing, plain)) {
      stored = existing;
    }
    return true;
  }
  if (!secret) {
    stored = value;
    return true;
  }
  // Cut as a plain value would be cut when read back, so that the protected
  // value itself never has to be cut.
  return vantrel::protect::ProtectText(CutToBytes(value, kValueBufferSize - 1), stored);
}

void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

std::string SystemText(int code) { return std::error_code(code, std::generic_category()).message(); }

struct ListState {
  std::vector<std::string>* names;
};

BOOL AddSetName(int /*ignored*/, const vantrel::files::FindData* findData, void* userData) {
  auto* state = static_cast<ListState*>(userData);
  const std::string& file = findData->cFileName;
  // Only the end of the name is the extension, in the case the sets are
  // saved with ("x.lsd.lsd" is the set "x.lsd"); a file of other case (the
  // search ignores case) would not be found again under its set name.
  const std::string_view extension = CLoginSet::kExtension;
  if (file.size() <= extension.size() || !file.ends_with(extension)) return TRUE;
  state->names->push_back(file.substr(0, file.size() - extension.size()));
  return TRUE;
}

}  // namespace

std::size_t CLoginSet::MaxNameBytes(const std::string& folder) {
  long nameMax = folder.empty() ? -1 : pathconf(folder.c_str(), _PC_NAME_MAX);
  if (nameMax <= 0) nameMax = kDefaultNameMax;
  const std::size_t extra = std::strlen(kExtension) + vantrel::files::kTemporaryNameOverhead;
  return static_cast<std::size_t>(nameMax) > extra ? static_cast<std::size_t>(nameMax) - extra : 0;
}

bool CLoginSet::IsValidName(std::string_view name, const std::string& folder) {
  if (name.empty() || name == "." || name == ".." || name.size() > MaxNameBytes(folder)) return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string CLoginSet::FilePath(const std::string& folder, const std::string& name) {
  if (!IsValidName(name, folder)) return {};
  return folder + name + kExtension;
}

CLoginSet::Values CLoginSet::Load(const std::string& folder, const std::string& name, bool* unreadable) {
  Values values;
  const std::string path = FilePath(folder, name);
  if (path.empty()) return values;
  bool damaged = false;
  values.dbtype = ReadString("dbtype", "SQLServer/MSDE", path, kValueBufferSize);
  values.server = ReadSecret("server", "(local)", path, damaged);
  values.user = ReadString("user", "sa", path, kValueBufferSize);
  values.pass = ReadSecret("pass", "", path, damaged);
  values.db = ReadSecret("db", "", path, damaged);
  values.dbaftsel = GetInifileInt(kSection, "dbaftsel", 1, path.c_str());
  values.odbctype = ReadString("odbctype", "Microsoft", path, kValueBufferSize);
  if (unreadable != nullptr) *unreadable = damaged;
  return values;
}

bool CLoginSet::Save(const std::string& folder, const std::string& name, const Values& values, std::string* error) {
  const std::string path = FilePath(folder, name);
  if (path.empty()) {
    SetError(error, "この名前はファイル名に使えません。");
    return false;
  }
  std::string storedPass;
  std::string storedServer;
  std::string storedDb;
  using vantrel::connection::HasPasswordAttribute;
  if (!StoredForm(path, "pass", values.pass, true, storedPass) ||
      !StoredForm(path, "server", values.server, HasPasswordAttribute(values.server), storedServer) ||
      !StoredForm(path, "db", values.db, HasPasswordAttribute(values.db), storedDb)) {
    // Never in the clear, and never an empty password in place of the typed one.
    SetError(error, "パスワードを暗号化できません。鍵ファイル " + vantrel::protect::KeyFilePath() +
                        " を読み取れません。");
    return false;
  }
  // One replace of the file: a save cut short leaves the old set or the new
  // one, never a new server with the old password.
  const std::vector<IniEntry> entries = {
      {kSection, "dbtype", values.dbtype},
      {kSection, "server", storedServer},
      {kSection, "user", values.user},
      {kSection, "pass", storedPass},
      {kSection, "db", storedDb},
      {kSection, "dbaftsel", std::to_string(values.dbaftsel)},
      {kSection, "odbctype", values.odbctype},
  };
  if (WriteInifileEntries(entries, path.c_str()) == FALSE) {
    SetError(error, "ファイル " + path + " に書き込めません。");
    return false;
  }
  return true;
}

std::vector<std::string> CLoginSet::ListNames(const std::string& folder) {
  std::vector<std::string> names;
  ListState state{&names};
  const std::string pattern = folder + "*" + kExtension;
  EnumFiles(AddSetName, pattern.c_str(), &state);
  return names;
}

bool CLoginSet::Rename(const std::string& folder, const std::string& oldName, const std::string& newName,
                       std::string* error) {
  const std::string from = FilePath(folder, oldName);
  const std::string to = FilePath(folder, newName);
  if (from.empty() || to.empty()) {
    SetError(error, "この名前はファイル名に使えません。");
    return false;
  }
  // A plain rename would silently replace a set file of the new name.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  const int code = errno;
  if (code == ENOENT && access(from.c_str(), F_OK) != 0) return true;  // never saved: no file to move
  SetError(error, "ファイル " + from + " を " + to + " に変更できません。\n" + SystemText(code));
  return false;
}

bool CLoginSet::Remove(const std::string& folder, const std::string& name, std::string* error) {
  const std::string path = FilePath(folder, name);
  if (path.empty()) {
    SetError(error, "この名前はファイル名に使えません。");
    return false;
  }
  // unlink, not remove: a folder of that name is no set file.
  if (unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  const int code = errno;
  SetError(error, "ファイル " + path + " を削除できません。\n" + SystemText(code));
  return false;
}
