/*
 * Copies at most byteCount - 1 bytes of the caller's text, stopping early at a zero byte, to the
 * platform clipboard.
 */
#include "kormlib/ClipBoard.h"

#include <cstring>
#include <string>

#include "platform/ui/Clipboard.h"

BOOL SetTextToClipBoard(QWidget* /*owner*/, const char* text, int byteCount) {
  if (text == nullptr || byteCount <= 0) {
    return FALSE;
  }
  const std::size_t length = strnlen(text, static_cast<std::size_t>(byteCount - 1));
  return vantrel::ui::SetClipboardText(std::string(text, length)) ? TRUE : FALSE;
}
