/*
 * Opens a path with flags that keep open() from waiting or following a final symbolic link, then
 * checks the opened descriptor itself, so nothing swapped in after the check can pass.
 */
#include "platform/core/SafeOpen.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel::files {

int OpenRegularFile(const std::string& path, int flags, mode_t mode) {
  const int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    // Set after close(), which could otherwise overwrite it, so callers can tell a wrong file type
    // from open()'s own errors.
    errno = EINVAL;
    return -1;
  }
  return fd;
}

bool IsOccupiedByNonRegularFile(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

std::string NotRegularFileMessage(const std::string& path) {
  return "「" + path + "」は通常のファイルではないため、Vantrelはこのファイルを使えません。削除してください。";
}

}  // namespace vantrel::files
