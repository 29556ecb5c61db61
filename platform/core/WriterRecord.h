#pragma once
// Who wrote a file: enough to tell later, from another process, whether that
// writer is still running. A process id alone is not enough, as ids are
// reused; the start time of the process (clock ticks since boot, from
// /proc/<pid>/stat) and the boot id tell a reused id from the writer. Any
// thread; no Qt.

#include <string>

#include <sys/types.h>

namespace vantrel::files {

struct WriterRecord {
  pid_t pid = 0;
  unsigned long long startTime = 0;  // 0 when /proc could not be read
  std::string bootId;                // empty when unknown

  bool operator==(const WriterRecord&) const = default;
};

// The record of the calling process (read anew on each call, so a forked
// child gets its own).
WriterRecord CurrentWriter();

// True when the process of the record is known to have ended: another boot,
// no process of that id, or one that started at another time. A record that
// cannot be checked (no /proc) counts as running while its id exists.
bool HasWriterGone(const WriterRecord& writer);

// The start time of process pid from /proc; 0 when it cannot be read.
unsigned long long ProcessStartTime(pid_t pid);

}  // namespace vantrel::files
