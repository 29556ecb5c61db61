#pragma once
// A named manual-reset event shared by every process of the same user: the
// stand-in for a named system event. It is a lock file named after the event
// in the runtime folder, held with a shared flock() while this process has the
// event set. The event reads as set while any process holds it; the kernel
// drops the hold of a process that ends, even by a crash, so a killed process
// never leaves the event set. Thread-safe.

#include <mutex>
#include <string>

namespace vantrel::platform {

class NamedEvent {
 public:
  // An event named name in RuntimeFolder(). Nothing is created on disk until
  // the first Set.
  explicit NamedEvent(std::string name);
  // The same in an explicit folder (with or without trailing '/').
  NamedEvent(std::string name, std::string folder);
  ~NamedEvent();
  NamedEvent(const NamedEvent&) = delete;
  NamedEvent& operator=(const NamedEvent&) = delete;

  // Sets the event on behalf of this process; setting it again is harmless.
  // Returns false when the lock file cannot be made or locked, or something
  // else than a regular file sits at its path.
  bool Set();
  // Withdraws this process's hold; harmless when not set. The event stays set
  // while another process still holds it.
  void Reset();
  // True when this or any other process holds the event. Never blocks; false
  // when the lock file does not exist, cannot be opened or is not a regular file.
  bool IsSet() const;

  // Path of the lock file behind the event.
  const std::string& LockPath() const { return m_lockPath; }

  // The folder for event lock files: $VANTREL_RUNTIME_DIR when set, else
  // $XDG_RUNTIME_DIR when it is an absolute folder, else /tmp/vantrel-<uid>.
  // Without trailing '/'.
  static std::string RuntimeFolder();

 private:
  std::string m_folder;
  std::string m_lockPath;
  mutable std::mutex m_mutex;
  int m_holdFd = -1;  // open and share-locked while this process has the event set
};

}  // namespace vantrel::platform
