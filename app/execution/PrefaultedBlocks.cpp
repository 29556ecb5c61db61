/*
 * Hands out blocks of one size, preferring blocks that a background thread has already written
 * once per page, and allocating fresh ones otherwise. Take pops from m_ready under m_mutex and
 * counts its calls; from the kStartAfter-th call on it starts Run and wakes it. Run refills
 * m_ready up to m_ahead blocks. The destructor sets m_stop under the lock, wakes the thread and
 * joins it.
 */
#include "app/execution/PrefaultedBlocks.h"

#include <unistd.h>

#include <utility>

PrefaultedBlocks::PrefaultedBlocks(std::size_t blockBytes, int ahead)
    : m_blockBytes(blockBytes), m_ahead(static_cast<std::size_t>(ahead > 0 ? ahead : 1)) {}

PrefaultedBlocks::~PrefaultedBlocks() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_one();
  if (m_thread.joinable()) m_thread.join();
}

std::unique_ptr<std::byte[]> PrefaultedBlocks::Take() {
  std::unique_ptr<std::byte[]> block;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_ready.empty()) {
      block = std::move(m_ready.back());
      m_ready.pop_back();
    }
  }
  // m_taken is used without the lock because only the owner's thread calls Take. With kStartAfter
  // 4, the fourth call starts the thread, and every later call wakes it to replace the block
  // taken.
  if (++m_taken >= kStartAfter) {
    if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
    m_wake.notify_one();
  }
  if (!block) block = std::make_unique_for_overwrite<std::byte[]>(m_blockBytes);
  return block;
}

void PrefaultedBlocks::Run() {
  // sysconf may return -1; 4096 is then the step.
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096);
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_stop || m_ready.size() < m_ahead; });
    if (m_stop) return;
    // Allocating and touching happen unlocked, so Take never waits for a whole block to be
    // touched.
    lock.unlock();
    auto block = std::make_unique_for_overwrite<std::byte[]>(m_blockBytes);
    // One write a page is what makes the page; volatile keeps the writes.
    auto* bytes = reinterpret_cast<volatile unsigned char*>(block.get());
    for (std::size_t at = 0; at < m_blockBytes; at += page) bytes[at] = 0;
    lock.lock();
    m_ready.push_back(std::move(block));
  }
}
