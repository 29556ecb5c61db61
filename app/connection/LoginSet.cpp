#include "app/connection/LoginSet.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "kormlib/FileEnum.h"
#include "kormlib/IniFile.h"
#include "platform/core/ProtectedData.h"

namespace {

// Strings are read into buffers of this size, so at most 259 bytes survive.
constexpr int kValueBufferSize = 260;
// The protected form of a 259-byte password is about 410 bytes long; it is
// read whole and only the password it holds is cut to the value size.
constexpr int kStoredPassBufferSize = 1024;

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

struct ListState {
  std::vector<std::string>* names;
};

BOOL AddSetName(int /*ignored*/, const vantrel::files::FindData* findData, void* userData) {
  auto* state = static_cast<ListState*>(userData);
  std::string name = findData->cFileName;
  // Every occurrence goes, as the set list always did: "a.lsd.lsd" is "a".
  const std::string extension = CLoginSet::kExtension;
  for (std::size_t at = name.find(extension); at != std::string::npos; at = name.find(extension, at)) {
    name.erase(at, extension.size());
  }
  // A file named just ".lsd" would give a nameless entry that cannot be
  // selected or saved again.
  if (!name.empty()) state->names->push_back(name);
  return TRUE;
}

}  // namespace

bool CLoginSet::IsValidName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string CLoginSet::FilePath(const std::string& folder, const std::string& name) {
  if (!IsValidName(name)) return {};
  return folder + name + kExtension;
}

CLoginSet::Values CLoginSet::Load(const std::string& folder, const std::string& name) {
  Values values;
  const std::string path = FilePath(folder, name);
  if (path.empty()) return values;
  values.dbtype = ReadString("dbtype", "SQLServer/MSDE", path, kValueBufferSize);
  values.server = ReadString("server", "(local)", path, kValueBufferSize);
  values.user = ReadString("user", "sa", path, kValueBufferSize);
  const std::string stored = ReadString("pass", "", path, kStoredPassBufferSize);
  std::string plain;
  // A damaged protected value leaves plain empty: the stored text is never
  // taken as the password.
  vantrel::protect::UnprotectText(stored, plain);
  values.pass = CutToBytes(plain, kValueBufferSize - 1);
  values.db = ReadString("db", "", path, kValueBufferSize);
  values.dbaftsel = GetInifileInt(kSection, "dbaftsel", 1, path.c_str());
  values.odbctype = ReadString("odbctype", "Microsoft", path, kValueBufferSize);
  return values;
}

bool CLoginSet::Save(const std::string& folder, const std::string& name, const Values& values) {
  const std::string path = FilePath(folder, name);
  if (path.empty()) return false;
  std::string storedPass;
  if (!values.pass.empty() && !vantrel::protect::ProtectText(values.pass, storedPass)) {
    storedPass.clear();
  }
  // One replace of the file: a save cut short leaves the old set or the new
  // one, never a new server with the old password.
  const std::vector<IniEntry> entries = {
      {kSection, "dbtype", values.dbtype},
      {kSection, "server", values.server},
      {kSection, "user", values.user},
      {kSection, "pass", storedPass},
      {kSection, "db", values.db},
      {kSection, "dbaftsel", std::to_string(values.dbaftsel)},
      {kSection, "odbctype", values.odbctype},
  };
  return WriteInifileEntries(entries, path.c_str()) != FALSE;
}

std::vector<std::string> CLoginSet::ListNames(const std::string& folder) {
  std::vector<std::string> names;
  ListState state{&names};
  const std::string pattern = folder + "*" + kExtension;
  EnumFiles(AddSetName, pattern.c_str(), &state);
  return names;
}

bool CLoginSet::Rename(const std::string& folder, const std::string& oldName, const std::string& newName) {
  const std::string from = FilePath(folder, oldName);
  const std::string to = FilePath(folder, newName);
  if (from.empty() || to.empty()) return false;
  // A plain rename would silently replace a set file of the new name.
  return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

bool CLoginSet::Remove(const std::string& folder, const std::string& name) {
  const std::string path = FilePath(folder, name);
  if (path.empty()) return false;
  return std::remove(path.c_str()) == 0;
}
