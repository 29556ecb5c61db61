#include "app/shell/FrameLog.h"

#include <cstring>
#include <string>

#include "platform/ui/UiThread.h"

void FrameLog::OnCopyData(unsigned long dataKind, const void* data, std::size_t size) {
  if (dataKind != kCopyDataLogText || data == nullptr || size == 0) return;
  const char* text = static_cast<const char*>(data);
  // The text ends at its first zero, never beyond the record.
  AddLog(std::string(text, strnlen(text, size)).c_str());
}

void FrameLog::OnThreadMessage(std::intptr_t wParam, const char* text) {
  if (wParam != 0) {
    AddLog(text);
  } else {
    SetStatusMessage(text);
  }
}

void SendLogText(FrameLog* log, const char* text) {
  if (log == nullptr) return;
  const std::size_t length = text == nullptr ? 0 : std::strlen(text);
  // The copy travels with the message and is freed once the line is logged.
  std::string copy(length + 1, '\0');
  if (length > 0) std::memcpy(copy.data(), text, length);
  vantrel::ui::SendToUi([log, &copy] { log->OnCopyData(kCopyDataLogText, copy.data(), copy.size()); });
}
