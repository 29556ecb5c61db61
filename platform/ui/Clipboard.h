#pragma once
// The system clipboard's text behind a replaceable handler. Production uses
// QClipboard; tests keep the text in memory and record every text put there.

#include <functional>
#include <string>

namespace vantrel::ui {

// The two operations a clipboard handler provides. Texts are UTF-8.
struct ClipboardHandler {
  std::function<bool(const std::string& text)> setText;  // true when the text was placed
  std::function<std::string()> getText;                   // empty when there is no text
};

// Puts text on the clipboard, replacing what was there. Returns false when
// there is no clipboard (no application object). Any thread; the production
// clipboard is used on the UI thread.
bool SetClipboardText(const std::string& text);
// The same for a large text: the production clipboard keeps this very string
// and converts it only when another program asks for it, so a copy of
// hundreds of megabytes neither waits on a conversion nor holds two copies.
// UI thread for the production clipboard.
bool SetClipboardText(std::string&& text);

// The clipboard's current text, empty when it holds none. Any thread.
std::string GetClipboardText();

// Installs handler for every later clipboard call and returns the one it
// replaces; a handler with an empty operation brings back the production one.
// Any thread.
ClipboardHandler SetClipboardHandler(ClipboardHandler handler);

}  // namespace vantrel::ui
