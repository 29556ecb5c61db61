#pragma once
// A record of the temporary files this program is writing, wherever they
// are, so that those of a writer that was killed or crashed can be found and
// removed later (an export may leave hundreds of megabytes in a folder the
// program never looks at otherwise).
//
// The journal is a small file, one line per temporary: the writer's record
// and the temporary's path. A line is added, with one write that is flushed
// to disk, before the temporary is created; it is dropped by rewriting the
// journal (a new file renamed into place) once the temporary is gone, and the
// journal file itself is removed when it holds no line any more. A crash can
// therefore leave at most a torn last line (ignored) or a line whose file
// never came to be (dropped at the next clean-up). Every copy of the program
// shares one journal; each change is made while holding an flock on it.
// Any thread; no Qt.

#include <string>
#include <string_view>
#include <utility>

#include "platform/core/WriterRecord.h"

namespace vantrel::files {

class TemporaryJournal {
 public:
  // Name of the journal file in the base folder.
  static constexpr std::string_view kFileName = ".vantrel-journal";

  explicit TemporaryJournal(std::string path) : m_path(std::move(path)) {}

  // The journal every temporary of this process is recorded in from now on;
  // an empty path records nothing (the state at start). Returns the previous.
  static std::string Use(std::string path);
  // The journal in use; empty when none.
  static std::string InUse();

  const std::string& Path() const { return m_path; }

  // Records temporaryPath (absolute) as written by writer. False when the
  // journal cannot be used (not a regular file of this user, no rights, held
  // by another process for more than a moment); the temporary then goes
  // unrecorded.
  bool Add(const std::string& temporaryPath, const WriterRecord& writer = CurrentWriter()) const;
  // Drops the line of temporaryPath.
  void Remove(const std::string& temporaryPath) const;

  // Removes the temporaries recorded in folder (in every folder when folder
  // is empty) whose writer has gone, and drops their lines and those of
  // files that no longer exist. A file is removed only when the journal
  // records it, its name is of the program's temporary naming with the
  // writer's process id, it is a regular file of this user, its writer's
  // record shows a process that has ended, and no process holds its lock.
  // Returns the number of files removed.
  int RemoveAbandoned(const std::string& folder = {}) const;

 private:
  std::string m_path;
};

}  // namespace vantrel::files
