#pragma once
// Opening the program's lock, journal and temporary files so that whatever
// someone put at the path can never hang the program or redirect a write: the
// open never waits (a FIFO without a partner would wait for ever), never
// follows a symbolic link in the last step, and keeps only regular files.
// Any thread; no Qt.

#include <string>

#include <sys/types.h>

namespace vantrel::files {

// open(path, flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, mode), then fstat:
// anything but a regular file is closed again. Returns the descriptor, or -1
// with errno set; a file that is not regular gives errno EINVAL, a symbolic
// link ELOOP. O_NONBLOCK has no effect on the reads and writes of a regular
// file.
int OpenRegularFile(const std::string& path, int flags, mode_t mode = 0);

// True when something that is not a regular file (a FIFO, a folder, a
// device, a symbolic link) sits at path.
bool IsOccupiedByNonRegularFile(const std::string& path);

// The message shown when such a thing sits where the program keeps a file of
// its own (a lock, the temporary journal, the key).
std::string NotRegularFileMessage(const std::string& path);

}  // namespace vantrel::files
