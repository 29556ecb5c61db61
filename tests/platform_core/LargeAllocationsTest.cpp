#include "platform/core/LargeAllocations.h"

#include <cstdlib>
#include <cstring>

#include <malloc.h>

#include <gtest/gtest.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kOwnAllocator = true;
#else
constexpr bool kOwnAllocator = false;
#endif
#else
constexpr bool kOwnAllocator = false;
#endif

// Blocks the C library has given pages of their own.
std::size_t MappedBlocks() { return mallinfo2().hblks; }

TEST(LargeAllocations, ABlockFreedLeavesTheNextLargeOnesWithPagesOfTheirOwn) {
  if (kOwnAllocator) GTEST_SKIP() << "the sanitizer's allocator takes no such settings";
  vantrel::platform::KeepLargeAllocationsMapped();
  // Freeing a large block would otherwise lift the threshold to its size,
  // and the blocks below it would come from the heap from then on.
  // volatile: the compiler may drop an allocation nobody looks at.
  void* volatile large = std::malloc(24 << 20);
  ASSERT_NE(large, nullptr);
  std::memset(large, 1, 4096);
  std::free(large);

  const std::size_t before = MappedBlocks();
  void* volatile block = std::malloc(2 * vantrel::platform::kLargeBlockBytes);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(MappedBlocks(), before + 1);
  // Growing it keeps it so.
  void* volatile grown = std::realloc(block, 8 * vantrel::platform::kLargeBlockBytes);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(MappedBlocks(), before + 1);
  std::free(grown);
  EXPECT_EQ(MappedBlocks(), before);
}

}  // namespace
