#include "tests/ado/TestDatabase.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "db/ado/Command.h"

namespace ado::test {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-ado-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place. That is why the pattern is a mutable
  // std::string, and why m_path is set from it only after success.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing, even when the folder is already
  // gone.
  std::filesystem::remove_all(m_path, ec);
}

void CreateSqliteFile(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    // sqlite3_open_v2 can return a handle even when it fails, so the handle is closed before
    // throwing.
    sqlite3_close(db);
    throw std::runtime_error("cannot create " + path);
  }
  // A new database stays an empty file until something is written.
  int rc = sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr);
  // The handle is closed before rc is checked, so it is released on both paths.
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error("cannot initialise " + path);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

RecordsetPtr Execute(const ConnectionPtr& connection, const std::string& sql, std::string* error,
                     long timeoutSeconds) {
  CommandPtr command = Command::Create();
  command->SetActiveConnection(connection);
  command->SetCommandText(sql);
  command->SetCommandTimeout(timeoutSeconds);
  RecordsetPtr result = command->Execute();
  // The error text is copied whether or not Execute returned a recordset. Callers that pass
  // nullptr skip it.
  if (error != nullptr) *error = command->ErrorText();
  return result;
}

}  // namespace ado::test
