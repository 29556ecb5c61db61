#pragma once
// Ends the test program when the code under test blocks, instead of letting
// it hang until the test runner gives up.

#include <unistd.h>

namespace vantrel::test {

class BlockGuard {
 public:
  BlockGuard() { alarm(30); }
  ~BlockGuard() { alarm(0); }
  BlockGuard(const BlockGuard&) = delete;
  BlockGuard& operator=(const BlockGuard&) = delete;
};

}  // namespace vantrel::test
