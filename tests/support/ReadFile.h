#pragma once
// The bytes of a file, for tests that check what the program wrote; empty
// when the file cannot be read.

#include <fstream>
#include <sstream>
#include <string>

namespace vantrel::test {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace vantrel::test
