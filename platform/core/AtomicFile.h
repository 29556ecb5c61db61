#pragma once
// Whole-file writes that never leave a truncated file behind: the bytes go to
// a temporary file in the same folder, are flushed to disk, and the temporary
// replaces the target with rename(). On any failure (full disk, no rights) the
// target keeps its previous content and the temporary is removed. Any thread.

#include <string>
#include <string_view>

#include <sys/types.h>

namespace vantrel::files {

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

// Reads the whole file into bytes. Returns false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Text helpers on top of the codec: read decodes and turns line ends into LF;
// write turns LF into CR LF, encodes, and writes atomically.
bool ReadTextFile(const std::string& path, std::string& utf8);
bool WriteTextFile(const std::string& path, std::string_view utf8, std::string* error = nullptr);

}  // namespace vantrel::files
