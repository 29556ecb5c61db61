#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "app/execution/PrefaultedBlocks.h"

namespace {

// Blocks taken before and after the touching thread starts are whole and
// distinct, and the thread ends with the owner while it keeps blocks ready.
TEST(PrefaultedBlocksTest, EveryBlockIsWholeAndItsOwn) {
  constexpr std::size_t kBytes = 64 * 1024;
  std::vector<std::unique_ptr<std::byte[]>> taken;
  {
    PrefaultedBlocks blocks(kBytes, 3);
    std::set<const std::byte*> seen;
    for (int i = 0; i < 4 * PrefaultedBlocks::kStartAfter; ++i) {
      std::unique_ptr<std::byte[]> block = blocks.Take();
      ASSERT_NE(block, nullptr);
      std::memset(block.get(), i, kBytes);  // the whole size is there to write
      EXPECT_TRUE(seen.insert(block.get()).second);
      taken.push_back(std::move(block));
    }
  }
  // Taken blocks outlive the source.
  for (std::size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i][kBytes - 1], static_cast<std::byte>(i));
}

}  // namespace
