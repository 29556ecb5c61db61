#pragma once
// A fresh folder under the system's temporary folder for one test, removed
// with everything in it when the object goes. Tests run in parallel
// processes, so each makes its own.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace vantrel::test {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
      m_path = pattern;
    } else {
      ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    }
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder without a trailing '/'; empty when it could not be made.
  const std::string& Path() const { return m_path; }
  std::string operator/(const std::string& relative) const { return m_path + "/" + relative; }

  // Creates a file (and its missing parent folders) below the folder.
  void AddFile(const std::string& relative, const std::string& content = "x") const {
    const std::filesystem::path file = m_path + "/" + relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }
  void AddFolder(const std::string& relative) const { std::filesystem::create_directories(m_path + "/" + relative); }

 private:
  std::string m_path;
};

}  // namespace vantrel::test
