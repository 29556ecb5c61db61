#pragma once
// Whole-file writes that never leave a truncated file behind: the bytes go to
// a temporary file in the same folder, are flushed to disk, and the temporary
// replaces the target with rename(). On any failure (full disk, no rights) the
// target keeps its previous content and the temporary is removed. Any thread.

#include <string>
#include <string_view>

#include <sys/types.h>

namespace vantrel::files {

// Temporary files are named ".<target name>.<writer's process id>-<random>"
// followed by this suffix. While a temporary journal is in use (see
// TemporaryJournal) each one is recorded there before it is made, and its
// writer holds an flock on it until it is renamed or removed.
inline constexpr std::string_view kTemporarySuffix = ".vantrel-tmp";
// The most bytes a temporary's name adds to its target's name: two dots, a
// process id of up to ten digits, a dash and up to nine random digits.
inline constexpr std::size_t kTemporaryNameOverhead = 2 + 10 + 1 + 9 + kTemporarySuffix.size();
// Lock files of UpdateLock are named ".<target name>" followed by this suffix.
inline constexpr std::string_view kLockSuffix = ".vantrel-lock";

// The writer's process id in a temporary's name, or 0 when name (without
// folder) is not of the program's temporary naming.
pid_t WriterOfTemporaryName(std::string_view name);

// Replaces path's content with bytes. Returns false on failure; *error (when
// given) receives the system's text for the failure.
bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// The same with the permissions of a newly created file given (the umask
// applies). With keepExistingMode an existing file's permissions win; without
// it the replacement gets mode (less the umask) whatever the old file had, e.g.
// 0600 for a secret that must never be readable by others, not even for an
// instant.
bool WriteFileAtomicWithMode(const std::string& path, std::string_view bytes, mode_t mode, bool keepExistingMode,
                             std::string* error = nullptr);

// A file written in pieces that replaces its target only when committed: the
// pieces go to a temporary beside the target (named as above), Commit flushes
// it to disk and renames it over the target; Abort, a failure or destruction
// without Commit removes it and leaves the target as it was. On failure a call
// returns false with errno set to the system's reason. Any thread; one thread
// at a time.
class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
  // Takes over other's temporary; this one's own is removed first.
  AtomicFileWriter& operator=(AtomicFileWriter&& other) noexcept;

  // Creates the temporary for path (a symbolic link's target is replaced, not
  // the link) with mode for a new file (the umask applies).
  bool Open(const std::string& path, mode_t mode = 0666);
  bool Write(std::string_view bytes);
  // With keepExistingMode an existing target's permissions carry over.
  bool Commit(bool keepExistingMode = true);
  void Abort();

  bool IsOpen() const { return m_fd >= 0; }
  // The temporary's path while open (absolute).
  const std::string& TemporaryPath() const { return m_tempPath; }
  // A new descriptor for reading back what was written; -1 with errno when
  // not open or when the temporary's name no longer leads to this file.
  int OpenTemporaryForReading() const;

 private:
  bool Fail();
  void Unrecord();

  std::string m_target;
  std::string m_tempPath;
  std::string m_journal;  // where m_tempPath is recorded; empty when it is not
  int m_fd = -1;
};

// Reads the whole file into bytes. Returns false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Text helpers on top of the codec: read decodes and turns line ends into LF;
// write turns LF into CR LF, encodes, and writes atomically.
bool ReadTextFile(const std::string& path, std::string& utf8);
bool WriteTextFile(const std::string& path, std::string_view utf8, std::string* error = nullptr);

// Holds an exclusive lock for a read-modify-write of path, shared with every
// process that takes it for the same file: flock() on a lock file beside the
// target. The lock file is removed when the lock is released, and one left by
// a killed process is simply taken over. Blocks until the lock is free.
// IsHeld() is false when the lock file cannot be made (a folder without write
// rights, where the write that follows fails anyway) or something else than a
// regular file sits at its path (a FIFO, a symbolic link: never opened
// through, never waited on); the caller then goes on unlocked, as it does on a
// file system without flock(). Any thread.
class UpdateLock {
 public:
  explicit UpdateLock(const std::string& path);
  // The lock file that guards path.
  static std::string LockPathOf(const std::string& path);
  ~UpdateLock();
  UpdateLock(const UpdateLock&) = delete;
  UpdateLock& operator=(const UpdateLock&) = delete;

  bool IsHeld() const { return m_held; }

 private:
  std::string m_lockPath;
  int m_fd = -1;
  bool m_held = false;
};

// Removes, from folder, what killed writers left behind: the temporaries that
// the journal in use records there and whose writer has gone (see
// TemporaryJournal::RemoveAbandoned), and empty lock files of this user of the
// program's lock naming that nobody holds. Nothing else is touched, whatever
// its name. Returns the number of files removed. Any thread.
int RemoveStaleTemporaries(const std::string& folder);

}  // namespace vantrel::files
