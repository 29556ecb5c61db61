/*
 * Splits a command label at its first tab into text and shortcut text and strips mnemonic markers
 * to get plain text. It also splits a prompt at its first line feed, and turns an accelerator into
 * Qt key sequences.
 */
#include "platform/docview/CommandLabel.h"

#include <QString>

namespace vantrel::docview {

namespace {

// Removes the mnemonic markers: a trailing "(&X)" group as Japanese labels
// write it goes entirely, any other "&" goes and "&&" becomes "&".
std::string StripMnemonics(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Any "(&X)" group with exactly one byte other than '&' inside goes, wherever it stands:
    // "接続(&C)" gives "接続".
    if (c == '(' && i + 3 < text.size() && text[i + 1] == '&' && text[i + 2] != '&' && text[i + 3] == ')') {
      i += 3;
      continue;
    }
    if (c == '&') {
      // A lone "&", including one at the end, is dropped.
      if (i + 1 < text.size() && text[i + 1] == '&') {
        result += '&';
        ++i;
      }
      continue;
    }
    result += c;
  }
  return result;
}

}  // namespace

CommandLabel CommandLabel::Parse(std::string_view label) {
  CommandLabel parsed;
  // With no tab, find gives npos, so text takes the whole label and shortcutText stays empty.
  const std::size_t tab = label.find('\t');
  parsed.text = std::string(label.substr(0, tab));
  if (tab != std::string_view::npos) {
    parsed.shortcutText = std::string(label.substr(tab + 1));
  }
  parsed.plainText = StripMnemonics(parsed.text);
  return parsed;
}

std::pair<std::string, std::string> CommandLabel::SplitPrompt(std::string_view prompt) {
  const std::size_t feed = prompt.find('\n');
  if (feed == std::string_view::npos) {
    return {std::string(prompt), std::string()};
  }
  return {std::string(prompt.substr(0, feed)), std::string(prompt.substr(feed + 1))};
}

QList<QKeySequence> CommandLabel::ParseKeys(std::string_view keys) {
  const QKeySequence sequence =
      QKeySequence::fromString(QString::fromUtf8(keys.data(), static_cast<qsizetype>(keys.size())), QKeySequence::PortableText);
  // A multi-chord string such as "Ctrl+K, Ctrl+C" or an unknown key name gives an empty list.
  if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown) {
    return {};
  }
  const QKeyCombination combination = sequence[0];
  // Either key yields both Return and Enter with the same modifiers, Return first.
  if (combination.key() == Qt::Key_Enter || combination.key() == Qt::Key_Return) {
    return {QKeySequence(QKeyCombination(combination.keyboardModifiers(), Qt::Key_Return)),
            QKeySequence(QKeyCombination(combination.keyboardModifiers(), Qt::Key_Enter))};
  }
  return {sequence};
}

}  // namespace vantrel::docview
