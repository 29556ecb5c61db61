#pragma once
// Texts for system error codes.

// Holds the error-text service; no instances.
class CDebugSupport {
 public:
  CDebugSupport() = delete;

  // The system's message for errorCode (an errno value), e.g. "No such file or
  // directory"; "Unknown error N" for a code the system does not know. The text
  // stays valid on the calling thread until its next call; the caller copies
  // it and never frees it. Any thread.
  static const char* GetLastErrorText(int errorCode);
};
