#include "common/log/AppLogWriter.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel::applog {

namespace {

// Constant-initialised, so the switches are 0 before any constructor of the
// library runs.
constinit Switches g_switches;

std::string ReadExecutableFolder() {
  std::string path(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) {
    return {};
  }
  path.resize(static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return {};
  }
  path.resize(slash + 1);
  return path;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// An installation keeps the libraries in <prefix>/lib/vantrel/ beside <prefix>/bin/.
bool IsInstallationBin(const std::string& folder) {
  return folder.ends_with("/bin/") && IsFolder(folder + "../lib/vantrel/");
}

// $XDG_CONFIG_HOME/vantrel/ when it is absolute, else ~/.config/vantrel/.
std::string UserConfigFolder() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') {
    std::string folder = xdg;
    if (folder.back() != '/') folder += '/';
    return folder + "vantrel/";
  }
  const char* home = std::getenv("HOME");
  return (home != nullptr && *home != '\0' ? std::string(home) + "/" : std::string()) + ".config/vantrel/";
}

// The text as it reaches the disk: a lone LF becomes CR LF, the way a
// text-mode stream writes it; an existing CR LF stays as it is.
void AppendWithCrLf(std::string& line, std::string_view text) {
  char previous = '\0';
  for (const char c : text) {
    if (c == '\n' && previous != '\r') {
      line += '\r';
    }
    line += c;
    previous = c;
  }
}

void WriteToLogFile(const char* fileName, const char* text) noexcept {
  try {
    const std::string folder = LogFolder();
    if (folder.empty()) {
      return;
    }
    const std::string path = folder + fileName;
    WriteLogLine(path.c_str(), text);
  } catch (...) {
    // Out of memory while building the path: a log line is not worth more.
  }
}

}  // namespace

Switches& LibrarySwitches() { return g_switches; }

void WriteLogLine(const char* path, const char* text) noexcept {
  if (g_switches.writer == 0 || path == nullptr || text == nullptr) {
    return;
  }
  try {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local) == nullptr) {
      return;
    }
    char stamp[32];
    if (std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local) == 0) {
      return;
    }

    std::string line = stamp;
    line += " : ";
    AppendWithCrLf(line, text);
    line += "\r\n";

    // O_APPEND and one write() per line: the kernel places each line at the
    // end as a whole, so concurrent writers (threads or processes) never
    // interleave inside a line and no lock is needed. O_CREAT makes the file
    // but never the folder. A FIFO or a symbolic link at the path is neither
    // waited on nor written through: only a regular file takes the line.
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0666);
    if (fd < 0) {
      return;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      return;
    }
    ssize_t written;
    do {
      written = ::write(fd, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    ::close(fd);
  } catch (...) {
    // Formatting ran out of memory: logging must never fail its caller.
  }
}

void WriteAppLog(const char* text) noexcept {
  if (g_switches.appLog != 0) {
    WriteToLogFile("AppLog.txt", text);
  }
}

void WriteExceptionLog(const char* text) noexcept {
  if (g_switches.exceptLog != 0) {
    WriteToLogFile("ExceptionLog.txt", text);
  }
}

std::string ExecutableFolder() {
  // The executable does not move while the process runs.
  static const std::string folder = ReadExecutableFolder();
  return folder;
}

std::string LogFolder() {
  // The base-folder rule of vantrel::paths::ResolveBaseFolder, repeated here
  // because this writer sits below that layer and links nothing.
  std::string base;
  if (const char* home = std::getenv("VANTREL_HOME"); home != nullptr && *home != '\0') {
    base = home;
  } else {
    base = ExecutableFolder();
    if (!base.empty() && (::access(base.c_str(), W_OK) != 0 || IsInstallationBin(base))) {
      base = UserConfigFolder();
    }
  }
  if (base.empty()) {
    return {};
  }
  if (base.back() != '/') {
    base += '/';
  }
  return base + "Log/";
}

}  // namespace vantrel::applog
