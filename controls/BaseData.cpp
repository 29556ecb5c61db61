#include "controls/BaseData.h"

#include <climits>

#include <unistd.h>

std::string CBaseData::m_strBasePath;
std::string CBaseData::m_strIniFilePath;

CBaseData::~CBaseData() = default;

void CBaseData::SetPath() {
  std::string exe(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
  if (n <= 0 || static_cast<size_t>(n) >= exe.size()) {
    return;
  }
  exe.resize(static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  if (slash == std::string::npos) {
    return;
  }
  const std::string folder = exe.substr(0, slash + 1);
  std::string name = exe.substr(slash + 1);
  // The extension starts at the last dot of the file name; a leading dot
  // belongs to the name itself.
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) {
    name.resize(dot);
  }
  m_strBasePath = folder;
  m_strIniFilePath = folder + name + ".ini";
}

const char* CBaseData::GetBasePath() { return m_strBasePath.c_str(); }

const char* CBaseData::GetInifilePath() { return m_strIniFilePath.c_str(); }
