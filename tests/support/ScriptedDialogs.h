#pragma once
// Test helper: answers message boxes, file and folder choosers from a script,
// records every text shown, keeps the clipboard in memory and records shell
// "open" targets. Constructing it installs its handlers; destroying it puts
// back the handlers that were installed before. Any thread.
//
// Without a scripted answer a message box gives its close answer (OK, Cancel,
// or No for Yes/No), a chooser is cancelled, and Unscripted() counts it, so a
// test can tell an unexpected dialog from an expected one.

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Clipboard.h"
#include "platform/ui/FileChooser.h"
#include "platform/ui/FolderChooser.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ShellOpen.h"

namespace vantrel::test {

class ScriptedDialogs {
 public:
  struct ShownMessage {
    std::string text;
    std::string caption;
    unsigned flags = 0;
  };

  ScriptedDialogs();
  ~ScriptedDialogs();
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

  // Queues the answer of the next message box (IDOK, IDCANCEL, IDYES, IDNO).
  void AnswerMessage(int id);
  // Queues a callback that answers the next message box; it runs while the box
  // is "shown", so it can look at the program's state at that moment.
  void AnswerMessageWith(std::function<int(const ui::MessageBoxRequest&)> answer);
  // Queues the next file chooser's answer: a path, or nothing to cancel.
  void AnswerFile(std::optional<std::string> path);
  // Queues the next folder chooser's answer: a folder, or nothing to cancel.
  void AnswerFolder(std::optional<std::string> folder);
  // What ShellOpen reports from now on (true at first).
  void SetShellOpenResult(bool result);

  // Everything shown so far, in order.
  std::vector<ShownMessage> Messages() const;
  std::vector<ui::FileChooserRequest> FileChoosers() const;
  std::vector<ui::FolderChooserRequest> FolderChoosers() const;
  std::vector<std::string> ShellOpened() const;
  std::vector<std::string> ClipboardTexts() const;  // every text put on the clipboard
  std::string ClipboardText() const;                // the clipboard's text now

  // Message boxes and choosers that found no scripted answer.
  int Unscripted() const;
  // Scripted answers not used yet (all kinds).
  int Pending() const;

 private:
  int OnMessageBox(const ui::MessageBoxRequest& request);
  std::optional<std::string> OnFileChooser(const ui::FileChooserRequest& request);
  std::optional<std::string> OnFolderChooser(const ui::FolderChooserRequest& request);
  bool OnShellOpen(const std::string& target);
  bool OnSetClipboard(const std::string& text);
  std::string OnGetClipboard();

  mutable std::mutex m_mutex;
  std::deque<std::function<int(const ui::MessageBoxRequest&)>> m_messageAnswers;
  std::deque<std::optional<std::string>> m_fileAnswers;
  std::deque<std::optional<std::string>> m_folderAnswers;
  bool m_shellOpenResult = true;

  std::vector<ShownMessage> m_messages;
  std::vector<ui::FileChooserRequest> m_fileChoosers;
  std::vector<ui::FolderChooserRequest> m_folderChoosers;
  std::vector<std::string> m_shellOpened;
  std::vector<std::string> m_clipboardTexts;
  std::string m_clipboard;
  int m_unscripted = 0;

  ui::MessageBoxHandler m_previousMessageBox;
  ui::FileChooserHandler m_previousFileChooser;
  ui::FolderChooserHandler m_previousFolderChooser;
  ui::ShellOpenHandler m_previousShellOpen;
  ui::ClipboardHandler m_previousClipboard;
};

}  // namespace vantrel::test
