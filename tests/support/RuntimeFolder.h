#pragma once
// The execute event lives for the whole process; its lock file goes in a
// folder of this test process, so parallel test programs never see each
// other's runs.

#include <cstdlib>

#include "tests/support/TempFolder.h"

namespace vantrel::test {

// Points the execute event at this process's own folder; call before the
// first run of the process (a suite's SetUpTestSuite).
inline void UseOwnRuntimeFolder() {
  static TempFolder runtime;
  setenv("VANTREL_RUNTIME_DIR", runtime.Path().c_str(), 1);
}

}  // namespace vantrel::test
