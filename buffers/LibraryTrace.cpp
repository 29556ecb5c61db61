// The library's load and unload trace. It is switched off before every call,
// and the log writer's own switch is never turned on in this library, so
// nothing is ever traced; the routine stays so that a developer can switch it
// on while debugging the library's life cycle.

#include <cstdio>
#include <string>

#include "common/log/AppLogWriter.h"

namespace {

int g_traceSwitch = 0;

// Sends the text to the debug output (stderr here) and KormLibLog.txt in the
// Log folder, when the trace switch is on.
void Trace(const char* text) {
  if (g_traceSwitch == 0) {
    return;
  }
  std::fprintf(stderr, "%s\n", text);
  try {
    const std::string folder = vantrel::applog::LogFolder();
    if (!folder.empty()) {
      vantrel::applog::WriteLogLine((folder + "KormLibLog.txt").c_str(), text);
    }
  } catch (...) {
    // A trace must never take the process down while it loads or unloads.
  }
}

// Run by the dynamic loader when the library is loaded and unloaded. Linux
// has no per-thread notification for a library, so only these two exist.
__attribute__((constructor)) void OnLibraryLoad() {
  g_traceSwitch = 0;
  Trace("DLL_PROCESS_ATTACH - kormbuf.dll DLL Main");
}

__attribute__((destructor)) void OnLibraryUnload() {
  g_traceSwitch = 0;
  Trace("DLL_PROCESS_DETACH - kormbuf.dll DLL Main");
}

}  // namespace
