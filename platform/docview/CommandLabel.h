#pragma once
// The parts of a command's label and status prompt, and the keys of an
// accelerator. A label is "text\tshortcut text" where text may hold & mnemonics
// ("接続(&C)\tCtrl+D"); a prompt is "status prompt\ntool tip", the tool tip part
// being optional. Any thread.

#include <string>
#include <string_view>
#include <utility>

#include <QList>
#include <QKeySequence>

namespace vantrel::docview {

struct CommandLabel {
  std::string text;          // before the tab, mnemonics kept: "接続(&C)"
  std::string shortcutText;  // after the tab: "Ctrl+D", empty when there is no tab
  std::string plainText;     // text without mnemonics, for tool tips: "接続"

  static CommandLabel Parse(std::string_view label);

  // The status prompt and the tool tip of a prompt "prompt\ntip". The tip is
  // empty when the prompt has no line feed.
  static std::pair<std::string, std::string> SplitPrompt(std::string_view prompt);

  // The key sequences of an accelerator written like "Ctrl+Enter",
  // "Shift+F5" or "Alt+Backspace" (Qt's portable key names). "Enter" stands
  // for both the main Return key and the keypad's Enter key, as it does on
  // the keyboards the labels were written for, so it gives two sequences.
  // Empty when keys is not one key combination.
  static QList<QKeySequence> ParseKeys(std::string_view keys);
};

}  // namespace vantrel::docview
