#pragma once
// PrefaultedBlocks: memory blocks of one size whose pages a thread of their
// own has already touched. The first write to a fresh page costs a fault,
// which on a virtual machine can take tens of microseconds: a list taking
// in millions of rows would otherwise pay for every page of them on the UI
// thread. The thread starts with the first few blocks taken and keeps a
// few blocks ready from then on.
//
// Take is for one thread, the owner's; the touching thread is internal.

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class PrefaultedBlocks {
 public:
  // Blocks taken before the thread starts: a short list never starts it.
  static constexpr int kStartAfter = 4;

  PrefaultedBlocks(std::size_t blockBytes, int ahead);
  ~PrefaultedBlocks();
  PrefaultedBlocks(const PrefaultedBlocks&) = delete;
  PrefaultedBlocks& operator=(const PrefaultedBlocks&) = delete;

  std::size_t BlockBytes() const { return m_blockBytes; }
  // A block of BlockBytes(): a touched one when one is ready, else a new
  // one. Its contents are unspecified.
  std::unique_ptr<std::byte[]> Take();

 private:
  void Run();

  const std::size_t m_blockBytes;
  const std::size_t m_ahead;
  int m_taken = 0;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::vector<std::unique_ptr<std::byte[]>> m_ready;
  bool m_stop = false;
  std::thread m_thread;
};
