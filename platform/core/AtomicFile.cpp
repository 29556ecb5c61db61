#include "platform/core/AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

#include <fcntl.h>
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
// dot so a folder listing for "*.sql" never shows a write in progress.
int CreateTemporary(const std::string& target, mode_t mode, std::string& tempPath) {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  const std::string prefix = FolderOf(target) + "/." + NameOf(target) + ".tmp";
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = prefix + std::to_string(generator() % 1000000000ULL);
    const int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

bool WriteFileAtomicWithMode(const std::string& path, std::string_view bytes, mode_t mode, bool keepExistingMode,
                             std::string* error) {
  const std::string target = ResolveTarget(path);
  std::string tempPath;
  const int fd = CreateTemporary(target, mode, tempPath);
  if (fd < 0) {
    SetError(error, "cannot create a temporary file for " + path, errno);
    return false;
  }
  const auto fail = [&](const std::string& what) {
    const int saved = errno;
    close(fd);
    unlink(tempPath.c_str());
    SetError(error, what + " " + path, saved);
    return false;
  };
  struct stat existing {};
  if (keepExistingMode && stat(target.c_str(), &existing) == 0) {
    // The replacement keeps the permissions the user gave the old file.
    if (fchmod(fd, existing.st_mode & 07777) != 0) return fail("cannot set the permissions of");
  }
  if (!WriteAll(fd, bytes)) return fail("cannot write");
  if (fsync(fd) != 0) return fail("cannot flush");
  if (close(fd) != 0) {
    const int saved = errno;
    unlink(tempPath.c_str());
    SetError(error, "cannot write " + path, saved);
    return false;
  }
  if (rename(tempPath.c_str(), target.c_str()) != 0) {
    const int saved = errno;
    unlink(tempPath.c_str());
    SetError(error, "cannot replace " + path, saved);
    return false;
  }
  // Make the rename itself durable; the content is already on disk, so a
  // failure here is not reported as a failed write.
  const int folder = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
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

}  // namespace vantrel::files
