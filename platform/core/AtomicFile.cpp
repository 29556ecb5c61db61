#include "platform/core/AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/SafeOpen.h"
#include "platform/core/TemporaryJournal.h"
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

// Writing through a symbolic link replaces the file it points to, not the
// link. The result is absolute, so that the journal's record of the temporary
// means the same file to every process.
std::string ResolveTarget(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) != nullptr) return resolved;
  }
  if (path.starts_with('/')) return path;
  char folder[PATH_MAX];
  if (getcwd(folder, sizeof folder) == nullptr) return path;
  return std::string(folder) + "/" + path;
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

// Creates a new, empty temporary file next to target, recorded in journal
// (when not empty) before it exists, so that no crash can leave it unrecorded.
// Its name starts with a dot so a folder listing for "*.sql" never shows a
// write in progress, and carries the process id as the program's mark. The
// writer's flock on it tells the clean-up of any process that it is in use.
int CreateTemporary(const std::string& target, mode_t mode, const std::string& journal, std::string& tempPath,
                    bool& recorded) {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  const std::string prefix = FolderOf(target) + "/." + NameOf(target) + "." + std::to_string(getpid()) + "-";
  const TemporaryJournal records(journal);
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = prefix + std::to_string(generator() % 1000000000ULL) + std::string(kTemporarySuffix);
    recorded = records.Add(tempPath);
    // O_EXCL: whatever already sits at the name (a FIFO, a link) is never opened.
    const int fd = OpenRegularFile(tempPath, O_WRONLY | O_CREAT | O_EXCL, mode);
    if (fd >= 0) {
      flock(fd, LOCK_EX | LOCK_NB);
      return fd;
    }
    const int saved = errno;
    if (recorded) records.Remove(tempPath);
    recorded = false;
    if (saved != EEXIST) {
      errno = saved;
      return -1;
    }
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
    m_journal = std::move(other.m_journal);
    m_fd = other.m_fd;
    other.m_fd = -1;
    other.m_tempPath.clear();
    other.m_journal.clear();
  }
  return *this;
}

bool AtomicFileWriter::Open(const std::string& path, mode_t mode) {
  Abort();
  m_target = ResolveTarget(path);
  const std::string journal = TemporaryJournal::InUse();
  bool recorded = false;
  m_fd = CreateTemporary(m_target, mode, journal, m_tempPath, recorded);
  if (m_fd < 0) {
    m_tempPath.clear();
    return false;
  }
  if (recorded) m_journal = journal;
  return true;
}

int AtomicFileWriter::OpenTemporaryForReading() const {
  if (m_fd < 0) {
    errno = EBADF;
    return -1;
  }
  const int reader = OpenRegularFile(m_tempPath, O_RDONLY);
  if (reader < 0) return -1;
  struct stat written {};
  struct stat opened {};
  if (fstat(m_fd, &written) != 0 || fstat(reader, &opened) != 0 || written.st_dev != opened.st_dev ||
      written.st_ino != opened.st_ino) {
    close(reader);
    errno = EINVAL;
    return -1;
  }
  return reader;
}

void AtomicFileWriter::Unrecord() {
  if (!m_journal.empty()) TemporaryJournal(m_journal).Remove(m_tempPath);
  m_journal.clear();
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
  Unrecord();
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
    Unrecord();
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

std::string UpdateLock::LockPathOf(const std::string& path) {
  const std::string target = ResolveTarget(path);
  return FolderOf(target) + "/." + NameOf(target) + std::string(kLockSuffix);
}

UpdateLock::UpdateLock(const std::string& path) : m_lockPath(LockPathOf(path)) {
  for (;;) {
    // Read-only is enough for flock(), and lets a lock file left by another
    // user who shares the folder be taken too.
    m_fd = OpenRegularFile(m_lockPath, O_RDONLY | O_CREAT, 0666);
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

// Removes a lock file when nobody holds it, with the same rule as
// UpdateLock's release: only while holding it. A lock file of the program is
// always empty and belongs to whoever made it.
bool RemoveUnheldLock(const std::string& path) {
  const int fd = OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return false;
  bool removed = false;
  struct stat lockedInfo {};
  if (fstat(fd, &lockedInfo) == 0 && lockedInfo.st_size == 0 && lockedInfo.st_uid == geteuid() &&
      flock(fd, LOCK_EX | LOCK_NB) == 0) {
    struct stat namedInfo {};
    if (lstat(path.c_str(), &namedInfo) == 0 && lockedInfo.st_ino == namedInfo.st_ino &&
        lockedInfo.st_dev == namedInfo.st_dev) {
      removed = unlink(path.c_str()) == 0;
    }
  }
  close(fd);
  return removed;
}

}  // namespace

pid_t WriterOfTemporaryName(std::string_view name) {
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

int RemoveStaleTemporaries(const std::string& folder) {
  int removed = TemporaryJournal(TemporaryJournal::InUse()).RemoveAbandoned(folder.empty() ? "." : folder);
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return removed;
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.starts_with('.') && name.ends_with(kLockSuffix) && name.size() > kLockSuffix.size() + 1 &&
        RemoveUnheldLock(prefix + std::string(name))) {
      ++removed;
    }
  }
  closedir(dir);
  return removed;
}

}  // namespace vantrel::files
