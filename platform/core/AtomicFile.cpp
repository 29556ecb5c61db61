#include "platform/core/AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/TextCodec.h"

namespace vantrel::files {
namespace {

void SetError(std::string* error, const std::string& what, int errorNumber) {
  if (error) *error = what + ": " + std::strerror(errorNumber);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writing through a symbolic link replaces the file it points to, not the link.
std::string ResolveTarget(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

bool WriteAll(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

// Creates a new, empty temporary file next to target. Its name starts with a
// dot so a folder listing for "*.sql" never shows a write in progress, and
// carries the process id so that RemoveStaleTemporaries knows its writer.
int CreateTemporary(const std::string& target, mode_t mode, std::string& tempPath) {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  const std::string prefix = FolderOf(target) + "/." + NameOf(target) + "." + std::to_string(getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = prefix + std::to_string(generator() % 1000000000ULL) + std::string(kTemporarySuffix);
    const int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter() { Abort(); }

AtomicFileWriter& AtomicFileWriter::operator=(AtomicFileWriter&& other) noexcept {
  if (this != &other) {
    Abort();
    m_target = std::move(other.m_target);
    m_tempPath = std::move(other.m_tempPath);
    m_fd = other.m_fd;
    other.m_fd = -1;
    other.m_tempPath.clear();
  }
  return *this;
}

bool AtomicFileWriter::Open(const std::string& path, mode_t mode) {
  Abort();
  m_target = ResolveTarget(path);
  m_fd = CreateTemporary(m_target, mode, m_tempPath);
  if (m_fd < 0) {
    m_tempPath.clear();
    return false;
  }
  return true;
}

bool AtomicFileWriter::Fail() {
  const int saved = errno;
  Abort();
  errno = saved;
  return false;
}

bool AtomicFileWriter::Write(std::string_view bytes) {
  if (m_fd < 0) {
    errno = EBADF;
    return false;
  }
  return WriteAll(m_fd, bytes) || Fail();
}

bool AtomicFileWriter::Commit(bool keepExistingMode) {
  if (m_fd < 0) {
    errno = EBADF;
    return false;
  }
  struct stat existing {};
  if (keepExistingMode && stat(m_target.c_str(), &existing) == 0) {
    // The replacement keeps the permissions the user gave the old file.
    if (fchmod(m_fd, existing.st_mode & 07777) != 0) return Fail();
  }
  if (fsync(m_fd) != 0) return Fail();
  const int fd = m_fd;
  m_fd = -1;
  if (close(fd) != 0 || rename(m_tempPath.c_str(), m_target.c_str()) != 0) return Fail();
  m_tempPath.clear();
  // Make the rename itself durable; the content is already on disk, so a
  // failure here is not reported as a failed write.
  const int folder = open(FolderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return true;
}

void AtomicFileWriter::Abort() {
  if (m_fd >= 0) {
    close(m_fd);
    m_fd = -1;
  }
  if (!m_tempPath.empty()) {
    unlink(m_tempPath.c_str());
    m_tempPath.clear();
  }
}

bool WriteFileAtomicWithMode(const std::string& path, std::string_view bytes, mode_t mode, bool keepExistingMode,
                             std::string* error) {
  AtomicFileWriter file;
  if (!file.Open(path, mode)) {
    SetError(error, "cannot create a temporary file for " + path, errno);
    return false;
  }
  if (!file.Write(bytes)) {
    SetError(error, "cannot write " + path, errno);
    return false;
  }
  if (!file.Commit(keepExistingMode)) {
    SetError(error, "cannot replace " + path, errno);
    return false;
  }
  return true;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error) {
  // 0666 lets the process umask decide, as for any file the user creates.
  return WriteFileAtomicWithMode(path, bytes, 0666, true, error);
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string content;
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    content.reserve(static_cast<std::size_t>(info.st_size));
  }
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      close(fd);
      return false;
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  bytes = std::move(content);
  return true;
}

bool ReadTextFile(const std::string& path, std::string& utf8) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  utf8 = codec::ToLf(codec::DecodeFileText(bytes));
  return true;
}

bool WriteTextFile(const std::string& path, std::string_view utf8, std::string* error) {
  return WriteFileAtomic(path, codec::EncodeFileText(codec::ToCrLf(utf8)), error);
}

UpdateLock::UpdateLock(const std::string& path) {
  const std::string target = ResolveTarget(path);
  m_lockPath = FolderOf(target) + "/." + NameOf(target) + std::string(kLockSuffix);
  for (;;) {
    // Read-only is enough for flock(), and lets a lock file left by another
    // user who shares the folder be taken too.
    m_fd = open(m_lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (m_fd < 0) return;
    int locked;
    do {
      locked = flock(m_fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      // No flock() on this file system: the caller goes on unlocked.
      close(m_fd);
      m_fd = -1;
      unlink(m_lockPath.c_str());
      return;
    }
    // The previous holder removes the lock file before it lets go, so the
    // file locked here may be gone from the folder: then start again with the
    // file that is there now.
    struct stat lockedInfo {};
    struct stat namedInfo {};
    if (fstat(m_fd, &lockedInfo) == 0 && stat(m_lockPath.c_str(), &namedInfo) == 0 &&
        lockedInfo.st_dev == namedInfo.st_dev && lockedInfo.st_ino == namedInfo.st_ino) {
      m_held = true;
      return;
    }
    close(m_fd);
  }
}

UpdateLock::~UpdateLock() {
  if (m_fd < 0) return;
  // Removed while still locked, so nobody can lock this file and think it is
  // the current one.
  unlink(m_lockPath.c_str());
  close(m_fd);
}

namespace {

bool IsAllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process id in a temporary's name ".<name>.<pid>-<random><suffix>", or
// 0 when the name is not of that form.
pid_t WriterOfTemporary(std::string_view name) {
  if (!name.starts_with('.') || !name.ends_with(kTemporarySuffix)) return 0;
  name.remove_suffix(kTemporarySuffix.size());
  const std::size_t dash = name.rfind('-');
  if (dash == std::string_view::npos || !IsAllDigits(name.substr(dash + 1))) return 0;
  const std::size_t dot = name.rfind('.', dash);
  if (dot == std::string_view::npos || dot == 0) return 0;
  const std::string_view pid = name.substr(dot + 1, dash - dot - 1);
  if (!IsAllDigits(pid) || pid.size() > 9) return 0;
  return static_cast<pid_t>(std::stol(std::string(pid)));
}

// Temporaries of earlier versions: ".<name>.tmp<digits>", no writer recorded.
bool IsOlderTemporary(std::string_view name) {
  const std::size_t tmp = name.rfind(".tmp");
  return name.starts_with('.') && tmp != std::string_view::npos && tmp > 0 && IsAllDigits(name.substr(tmp + 4));
}

bool ProcessExists(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// Removes a lock file when nobody holds it, with the same rule as
// UpdateLock's release: only while holding it.
bool RemoveUnheldLock(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  bool removed = false;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    struct stat lockedInfo {};
    struct stat namedInfo {};
    if (fstat(fd, &lockedInfo) == 0 && lstat(path.c_str(), &namedInfo) == 0 &&
        lockedInfo.st_ino == namedInfo.st_ino && lockedInfo.st_dev == namedInfo.st_dev) {
      removed = unlink(path.c_str()) == 0;
    }
  }
  close(fd);
  return removed;
}

}  // namespace

int RemoveStaleTemporaries(const std::string& folder, std::time_t now) {
  constexpr std::time_t kQuietWriter = 60;
  constexpr std::time_t kAbandoned = 24 * 60 * 60;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return 0;
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  int removed = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with('.')) continue;
    const std::string path = prefix + std::string(name);
    if (name.ends_with(kLockSuffix) && name.size() > kLockSuffix.size() + 1) {
      if (RemoveUnheldLock(path)) ++removed;
      continue;
    }
    const pid_t writer = WriterOfTemporary(name);
    if (writer == 0 && !IsOlderTemporary(name)) continue;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    const std::time_t quiet = now - info.st_mtime;
    const bool writerGone = writer == 0 || !ProcessExists(writer);
    if ((writerGone && quiet >= kQuietWriter) || quiet >= kAbandoned) {
      if (unlink(path.c_str()) == 0) ++removed;
    }
  }
  closedir(dir);
  return removed;
}

}  // namespace vantrel::files
