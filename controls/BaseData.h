#pragma once
// CBaseData: the folder of the running executable and the settings file named
// after it, worked out once by SetPath and kept for the whole process. Both
// strings are empty until SetPath runs (and stay so when /proc/self/exe cannot
// be read). SetPath is meant to run once at start-up, before other threads
// read the paths.

#include <string>

class CBaseData {
 public:
  virtual ~CBaseData();

  // Fills both paths from the executable's full path.
  static void SetPath();
  // Folder of the executable, ending with '/'.
  static const char* GetBasePath();
  // The executable's path with its extension replaced by ".ini".
  static const char* GetInifilePath();

 protected:
  static std::string m_strBasePath;
  static std::string m_strIniFilePath;
};
