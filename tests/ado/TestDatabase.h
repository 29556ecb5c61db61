#pragma once
// Helpers of the data access layer's tests: a temporary folder, a new SQLite
// database file in it, and running a statement on a connection.

#include <string>

#include "db/ado/Connection.h"
#include "db/ado/Recordset.h"

namespace ado::test {

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// Creates an empty SQLite database file (with its header written) at path.
void CreateSqliteFile(const std::string& path);

// Writes bytes to a new file at path.
void WriteFile(const std::string& path, const std::string& bytes);

bool FileExists(const std::string& path);

// Runs sql on connection through a Command; error receives the command's
// error text (empty on success).
RecordsetPtr Execute(const ConnectionPtr& connection, const std::string& sql, std::string* error = nullptr,
                     long timeoutSeconds = 30);

}  // namespace ado::test
