#include "platform/core/TemporaryJournal.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/AtomicFile.h"
#include "platform/core/BaseFolder.h"
#include "platform/core/SafeOpen.h"

namespace vantrel::files {
namespace {

// Another copy holds the journal only for a read and a rewrite; one that holds
// it longer is stuck, and a write must not wait for it.
constexpr std::chrono::milliseconds kLockPatience{2000};

std::mutex g_inUseMutex;
std::string g_inUse;

struct Entry {
  WriterRecord writer;
  std::string path;
  std::string line;  // as stored, with its line end
};

// Paths may hold any byte but NUL: a backslash and a line feed are escaped so
// that every entry is one line.
std::string Escape(std::string_view path) {
  std::string escaped;
  escaped.reserve(path.size());
  for (const char c : path) {
    if (c == '\\') {
      escaped += "\\\\";
    } else if (c == '\n') {
      escaped += "\\n";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

bool Unescape(std::string_view text, std::string& path) {
  path.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      path += text[i];
      continue;
    }
    if (++i == text.size()) return false;
    if (text[i] == '\\') {
      path += '\\';
    } else if (text[i] == 'n') {
      path += '\n';
    } else {
      return false;
    }
  }
  return true;
}

std::string FormatLine(const WriterRecord& writer, const std::string& path) {
  return std::to_string(writer.pid) + ' ' + std::to_string(writer.startTime) + ' ' +
         (writer.bootId.empty() ? std::string("-") : writer.bootId) + ' ' + Escape(path) + '\n';
}

// "<pid> <start time> <boot id or -> <escaped absolute path>"
bool ParseLine(std::string_view line, Entry& entry) {
  std::string_view fields[3];
  for (std::string_view& field : fields) {
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || space == 0) return false;
    field = line.substr(0, space);
    line.remove_prefix(space + 1);
  }
  for (int i = 0; i < 2; ++i) {
    if (fields[i].find_first_not_of("0123456789") != std::string_view::npos || fields[i].size() > 19) return false;
  }
  entry.writer.pid = static_cast<pid_t>(std::strtol(std::string(fields[0]).c_str(), nullptr, 10));
  entry.writer.startTime = std::strtoull(std::string(fields[1]).c_str(), nullptr, 10);
  entry.writer.bootId = fields[2] == "-" ? std::string() : std::string(fields[2]);
  return Unescape(line, entry.path) && entry.path.starts_with('/');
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

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool IsSameFolder(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && SameFile(first, second);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The journal file, open and exclusively locked; the lock is the file that
// has the journal's name at the moment it was taken (a rewrite replaces it).
class LockedJournal {
 public:
  LockedJournal(const std::string& path, bool create) : m_path(path) {
    const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      const int fd = OpenRegularFile(path, O_RDWR | (create ? O_CREAT : 0), 0600);
      if (fd < 0) return;
      struct stat opened {};
      if (fstat(fd, &opened) != 0 || opened.st_uid != geteuid() || !LockBefore(fd, deadline)) {
        close(fd);
        return;
      }
      struct stat named {};
      if (lstat(path.c_str(), &named) == 0 && SameFile(opened, named)) {
        m_fd = fd;
        return;
      }
      close(fd);  // replaced or removed meanwhile: lock the current one
    }
  }
  ~LockedJournal() {
    if (m_fd >= 0) close(m_fd);
  }
  LockedJournal(const LockedJournal&) = delete;
  LockedJournal& operator=(const LockedJournal&) = delete;

  bool IsOpen() const { return m_fd >= 0; }

  // Complete lines only: a torn last line is a write cut short by a crash,
  // before its temporary was made.
  std::vector<Entry> ReadEntries(bool& damaged) const {
    std::vector<Entry> entries;
    damaged = false;
    std::string bytes;
    char block[16384];
    off_t offset = 0;
    for (;;) {
      const ssize_t got = pread(m_fd, block, sizeof block, offset);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      bytes.append(block, static_cast<std::size_t>(got));
      offset += got;
    }
    std::size_t start = 0;
    for (std::size_t end = bytes.find('\n'); end != std::string::npos; end = bytes.find('\n', start)) {
      Entry entry;
      if (ParseLine(std::string_view(bytes).substr(start, end - start), entry)) {
        entry.line = bytes.substr(start, end - start + 1);
        entries.push_back(std::move(entry));
      } else {
        damaged = true;
      }
      start = end + 1;
    }
    if (start != bytes.size()) damaged = true;
    return entries;
  }

  bool Append(const std::string& line) const {
    const off_t size = lseek(m_fd, 0, SEEK_END);
    if (size < 0) return false;
    // A torn line left by a crash must not swallow the new one.
    char last = '\n';
    if (size > 0 && pread(m_fd, &last, 1, size - 1) != 1) return false;
    if (last != '\n' && !WriteAll(m_fd, "\n")) return false;
    return WriteAll(m_fd, line) && fdatasync(m_fd) == 0;
  }

  // The journal with only entries: a new file renamed over it, or no file at
  // all when nothing is left.
  bool Replace(const std::vector<Entry>& entries) const {
    if (entries.empty()) {
      RemoveLeftoverRewrite();
      return unlink(m_path.c_str()) == 0;
    }
    std::string text;
    for (const Entry& entry : entries) text += entry.line;
    const std::string fresh = m_path + ".new";
    // Only the holder of the journal's lock writes this file, so a fixed name
    // is enough; one left by a killed rewrite is simply overwritten.
    const int fd = OpenRegularFile(fresh, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, text) && fsync(fd) == 0;
    if (close(fd) != 0 || !written || rename(fresh.c_str(), m_path.c_str()) != 0) {
      unlink(fresh.c_str());
      return false;
    }
    return true;
  }

  // A rewrite killed before its rename leaves the new file behind.
  void RemoveLeftoverRewrite() const {
    const std::string fresh = m_path + ".new";
    struct stat info {};
    if (lstat(fresh.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid()) unlink(fresh.c_str());
  }

 private:
  static bool LockBefore(int fd, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
      if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
      if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  std::string m_path;
  int m_fd = -1;
};

enum class Outcome { Removed, InUse, NotOurs };

// Removes a recorded temporary unless its writer still holds it locked.
Outcome RemoveUnlessHeld(const Entry& entry) {
  const std::string name = entry.path.substr(entry.path.rfind('/') + 1);
  if (WriterOfTemporaryName(name) != entry.writer.pid) return Outcome::NotOurs;
  const int fd = OpenRegularFile(entry.path, O_RDONLY);
  if (fd < 0) return errno == ENOENT || errno == EINVAL || errno == ELOOP ? Outcome::NotOurs : Outcome::InUse;
  Outcome outcome = Outcome::InUse;
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || opened.st_uid != geteuid()) {
    outcome = Outcome::NotOurs;
  } else if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    struct stat named {};
    if (lstat(entry.path.c_str(), &named) != 0 || !SameFile(opened, named)) {
      outcome = Outcome::NotOurs;  // replaced since it was opened
    } else if (unlink(entry.path.c_str()) == 0) {
      outcome = Outcome::Removed;
    }
  }
  close(fd);
  return outcome;
}

}  // namespace

std::string TemporaryJournal::Use(std::string path) {
  std::lock_guard lock(g_inUseMutex);
  return std::exchange(g_inUse, std::move(path));
}

std::string TemporaryJournal::InUse() {
  std::lock_guard lock(g_inUseMutex);
  return g_inUse;
}

bool TemporaryJournal::Add(const std::string& temporaryPath, const WriterRecord& writer) const {
  if (m_path.empty() || !temporaryPath.starts_with('/')) return false;
  // The fallback base folder of an installed copy is made on its first write.
  paths::EnsureFolder(FolderOf(m_path));
  const LockedJournal journal(m_path, true);
  return journal.IsOpen() && journal.Append(FormatLine(writer, temporaryPath));
}

void TemporaryJournal::Remove(const std::string& temporaryPath) const {
  if (m_path.empty()) return;
  const LockedJournal journal(m_path, false);
  if (!journal.IsOpen()) return;
  bool damaged = false;
  std::vector<Entry> entries = journal.ReadEntries(damaged);
  const std::size_t before = entries.size();
  std::erase_if(entries, [&](const Entry& entry) { return entry.path == temporaryPath; });
  if (entries.size() != before || damaged) journal.Replace(entries);
}

int TemporaryJournal::RemoveAbandoned(const std::string& folder) const {
  if (m_path.empty()) return 0;
  const LockedJournal journal(m_path, false);
  if (!journal.IsOpen()) return 0;
  journal.RemoveLeftoverRewrite();
  bool damaged = false;
  const std::vector<Entry> entries = journal.ReadEntries(damaged);
  std::vector<Entry> kept;
  int removed = 0;
  for (const Entry& entry : entries) {
    if (!folder.empty() && !IsSameFolder(FolderOf(entry.path), folder)) {
      kept.push_back(entry);
      continue;
    }
    struct stat info {};
    if (lstat(entry.path.c_str(), &info) != 0) {
      if (errno != ENOENT) kept.push_back(entry);  // a folder out of reach for now
      continue;
    }
    if (!HasWriterGone(entry.writer)) {
      kept.push_back(entry);
      continue;
    }
    switch (RemoveUnlessHeld(entry)) {
      case Outcome::Removed:
        ++removed;
        break;
      case Outcome::InUse:
        kept.push_back(entry);
        break;
      case Outcome::NotOurs:
        break;
    }
  }
  if (kept.size() != entries.size() || damaged) journal.Replace(kept);
  return removed;
}

}  // namespace vantrel::files
