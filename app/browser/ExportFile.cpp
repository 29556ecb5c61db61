#include "app/browser/ExportFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/AtomicFile.h"
#include "platform/core/TextCodec.h"

namespace {

constexpr std::size_t kBufferSize = 1 << 20;
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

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

// Writing through a symbolic link replaces the file it points to.
std::string ResolveTarget(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) == nullptr ? path : std::string(resolved);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

CExportFile::~CExportFile() { Abort(); }

bool CExportFile::Fail(int errorNumber, std::string* error) {
  // The caller names the file; the system's text says what went wrong.
  if (error != nullptr) *error = std::strerror(errorNumber);
  Abort();
  return false;
}

bool CExportFile::Open(const std::string& path, std::string* error) {
  Abort();
  m_path = ResolveTarget(path);
  m_utf8 = false;
  m_buffer.clear();
  m_buffer.reserve(kBufferSize + 4096);
  thread_local std::mt19937_64 generator{std::random_device{}()};
  const std::string prefix = FolderOf(m_path) + "/." + NameOf(m_path) + "." + std::to_string(getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    m_tempPath = prefix + std::to_string(generator() % 1000000000ULL) + std::string(vantrel::files::kTemporarySuffix);
    m_fd = open(m_tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_fd >= 0 || errno != EEXIST) break;
  }
  if (m_fd < 0) {
    const int saved = errno;
    m_tempPath.clear();
    return Fail(saved, error);
  }
  return true;
}

bool CExportFile::Write(std::string_view utf8, std::string* error) {
  if (m_fd < 0) {
    if (error != nullptr) *error = "the file is not open";
    return false;
  }
  if (!m_utf8) {
    // A piece of cp932 that is also valid UTF-8 (and not plain ASCII) could
    // make the whole file read as UTF-8: such a file is written as UTF-8.
    if (IsAscii(utf8)) {
      m_buffer.append(utf8);
    } else if (vantrel::codec::Utf8ToCp932(utf8, m_encoded) && !vantrel::codec::IsValidUtf8(m_encoded)) {
      m_buffer.append(m_encoded);
    } else {
      if (!SwitchToUtf8(error)) return false;
      m_buffer.append(utf8);
    }
  } else {
    m_buffer.append(utf8);
  }
  return m_buffer.size() < kBufferSize || Flush(error);
}

bool CExportFile::Flush(std::string* error) {
  if (!WriteAll(m_fd, m_buffer)) return Fail(errno, error);
  m_buffer.clear();
  return true;
}

bool CExportFile::SwitchToUtf8(std::string* error) {
  // Everything so far is cp932 that reads back exactly; pieces end at line
  // ends and no cp932 trail byte is a line feed, so it converts line by line.
  if (!Flush(error)) return false;
  const int reader = open(m_tempPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (reader < 0) return Fail(errno, error);
  const std::string oldPath = m_tempPath;
  const int oldFd = m_fd;
  m_fd = -1;
  m_tempPath.clear();
  if (!Open(m_path, error)) {
    close(reader);
    close(oldFd);
    unlink(oldPath.c_str());
    return false;
  }
  close(oldFd);
  m_utf8 = true;
  std::string out(kUtf8Bom);
  std::string pending;
  char block[65536];
  for (;;) {
    const ssize_t got = read(reader, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int saved = errno;
      close(reader);
      unlink(oldPath.c_str());
      return Fail(saved, error);
    }
    if (got == 0) break;
    pending.append(block, static_cast<std::size_t>(got));
    const std::size_t lineEnd = pending.rfind('\n');
    if (lineEnd == std::string::npos) continue;
    out += vantrel::codec::Cp932ToUtf8(std::string_view(pending).substr(0, lineEnd + 1));
    pending.erase(0, lineEnd + 1);
    if (!WriteAll(m_fd, out)) {
      const int saved = errno;
      close(reader);
      unlink(oldPath.c_str());
      return Fail(saved, error);
    }
    out.clear();
  }
  out += vantrel::codec::Cp932ToUtf8(pending);
  close(reader);
  unlink(oldPath.c_str());
  if (!WriteAll(m_fd, out)) return Fail(errno, error);
  return true;
}

bool CExportFile::Commit(std::string* error) {
  if (m_fd < 0) {
    if (error != nullptr) *error = "the file is not open";
    return false;
  }
  if (!Flush(error)) return false;
  struct stat existing {};
  if (stat(m_path.c_str(), &existing) == 0) {
    // The replacement keeps the permissions the user gave the old file.
    fchmod(m_fd, existing.st_mode & 07777);
  }
  if (fsync(m_fd) != 0) return Fail(errno, error);
  const int fd = m_fd;
  m_fd = -1;
  if (close(fd) != 0) return Fail(errno, error);
  if (rename(m_tempPath.c_str(), m_path.c_str()) != 0) return Fail(errno, error);
  m_tempPath.clear();
  return true;
}

void CExportFile::Abort() {
  if (m_fd >= 0) {
    close(m_fd);
    m_fd = -1;
  }
  if (!m_tempPath.empty()) {
    unlink(m_tempPath.c_str());
    m_tempPath.clear();
  }
  m_buffer.clear();
}
