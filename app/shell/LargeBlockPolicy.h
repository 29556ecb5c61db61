#pragma once
// Where the C library puts large blocks of memory; set once at start-up.

#include <cstddef>

namespace vantrel::memory {

// Blocks from this size on get pages of their own for their whole life.
inline constexpr std::size_t kMappedBlockBytes = std::size_t{4} << 20;

// Keeps every block of kMappedBlockBytes or more in pages of its own, so
// that a growing large array (such as the row list of a grid's row header,
// eight bytes a row) grows by remapping its pages. Left to itself the C
// library moves such blocks into its heap once a block of that size has
// been freed, and each growth there copies the whole array into fresh
// memory at once: on the UI thread, a pause of tens of milliseconds for a
// result of millions of rows. Any thread.
void KeepLargeBlocksMapped();

}  // namespace vantrel::memory
