#pragma once
// How the process allocates large blocks of memory.
//
// By default the C library raises the size from which a block gets pages of
// its own each time such a block is freed, up to 32 MB. After a large file
// has been read and its buffers freed, a text document's buffers of up to
// that size then come from the common heap, and each time one of them grows
// it is copied whole into pages touched for the first time: a freeze of tens
// of milliseconds on a 10 MB text, or on the grid's row header (eight bytes
// a row) with millions of rows. A block with pages of its own grows by
// remapping them, without a copy. Call at the start, before large blocks.

namespace vantrel::platform {

// Below this a copy on growth costs a few milliseconds at most; above it a
// block's own pages cost a mapping and an unmapping of their own.
inline constexpr int kLargeBlockBytes = 4 * 1024 * 1024;

// Gives every new block of kLargeBlockBytes or more pages of its own when the
// heap has no free room for it, for the rest of the run.
void KeepLargeAllocationsMapped();

}  // namespace vantrel::platform
