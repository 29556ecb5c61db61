#include "platform/core/LargeAllocations.h"

#include <malloc.h>

namespace vantrel::platform {

void KeepLargeAllocationsMapped() {
  // Setting the threshold also stops the library from moving it; the heap
  // keeps trimming its top at the default, so that its free room stays small
  // and a large block seldom comes from there.
  mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
}

}  // namespace vantrel::platform
