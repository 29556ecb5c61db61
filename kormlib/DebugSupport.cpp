#include "kormlib/DebugSupport.h"

#include <cstring>
#include <string>

namespace {

// strerror_r comes in two shapes; both are handled so the code builds either way.
[[maybe_unused]] const char* ErrorText(int result, const char* buffer) { return result == 0 ? buffer : nullptr; }
[[maybe_unused]] const char* ErrorText(const char* result, const char* /*buffer*/) { return result; }

}  // namespace

const char* CDebugSupport::GetLastErrorText(int errorCode) {
  // One text per thread: strerror itself may share one buffer between threads.
  thread_local std::string text;
  char buffer[256] = {};
  const char* message = ErrorText(strerror_r(errorCode, buffer, sizeof buffer), buffer);
  text = message != nullptr && *message != '\0' ? message : "Unknown error " + std::to_string(errorCode);
  return text.c_str();
}
