#pragma once
// Memory figures of this process from /proc/self/status, for the benchmarks.

#include <cstdlib>
#include <fstream>
#include <string>

namespace bench {

// A field of /proc/self/status in bytes ("VmHWM", "VmRSS"); 0 when missing.
inline long long StatusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::atoll(line.c_str() + prefix.size()) * 1024;
  }
  return 0;
}

inline double Mib(long long bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

}  // namespace bench
