#include "platform/core/NamedEvent.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/SafeOpen.h"

namespace vantrel::platform {
namespace {

std::string WithoutTrailingSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

bool IsAbsoluteFolder(const char* path) {
  struct stat info {};
  return path && path[0] == '/' && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// The shared /tmp fallback must be ours alone: a folder another user made in
// advance could be used to hold our event set or to redirect the lock file.
bool EnsurePrivateFolder(const std::string& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == getuid();
}

bool IsSharedTmpFallback(const std::string& folder) { return folder.starts_with("/tmp/vantrel-"); }

}  // namespace

NamedEvent::NamedEvent(std::string name) : NamedEvent(std::move(name), RuntimeFolder()) {}

NamedEvent::NamedEvent(std::string name, std::string folder)
    : m_folder(WithoutTrailingSlash(std::move(folder))), m_lockPath(m_folder + "/" + name + ".lock") {}

NamedEvent::~NamedEvent() { Reset(); }

std::string NamedEvent::RuntimeFolder() {
  const char* overridden = std::getenv("VANTREL_RUNTIME_DIR");
  if (overridden && overridden[0] != '\0') return WithoutTrailingSlash(overridden);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (IsAbsoluteFolder(runtime)) return WithoutTrailingSlash(runtime);
  return "/tmp/vantrel-" + std::to_string(getuid());
}

bool NamedEvent::Set() {
  std::lock_guard lock(m_mutex);
  if (m_holdFd >= 0) return true;
  if (IsSharedTmpFallback(m_folder) && !EnsurePrivateFolder(m_folder)) return false;
  const int fd = vantrel::files::OpenRegularFile(m_lockPath, O_RDWR | O_CREAT, 0600);
  if (fd < 0) return false;
  // A shared lock, so several processes can hold the event at once. Only a
  // probe of IsSet takes the exclusive lock, and only for an instant, so a
  // short retry is enough and Set never hangs on a stuck process.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
      m_holdFd = fd;
      return true;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  close(fd);
  return false;
}

void NamedEvent::Reset() {
  std::lock_guard lock(m_mutex);
  if (m_holdFd < 0) return;
  // The lock file stays: removing it would let a process that opened it just
  // before hold a lock on a file nobody else can see any more.
  flock(m_holdFd, LOCK_UN);
  close(m_holdFd);
  m_holdFd = -1;
}

bool NamedEvent::IsSet() const {
  {
    std::lock_guard lock(m_mutex);
    if (m_holdFd >= 0) return true;
  }
  // A separate open file description: flock() locks belong to the
  // description, so this probe also conflicts with holds of this process.
  // Whatever else sits at the path is never waited on: the editor asks from
  // the UI thread.
  const int fd = vantrel::files::OpenRegularFile(m_lockPath, O_RDONLY);
  if (fd < 0) return false;
  bool held = false;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    flock(fd, LOCK_UN);
  } else {
    held = errno == EWOULDBLOCK;
  }
  close(fd);
  return held;
}

}  // namespace vantrel::platform
