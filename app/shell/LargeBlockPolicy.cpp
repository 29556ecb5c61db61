#include "app/shell/LargeBlockPolicy.h"

#include <malloc.h>

namespace vantrel::memory {

void KeepLargeBlocksMapped() {
  // A fixed threshold also ends the library's raising of it after frees.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMappedBlockBytes));
}

}  // namespace vantrel::memory
