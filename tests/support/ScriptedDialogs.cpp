/*
 * Takes over the message box, file chooser, folder chooser, shell open and clipboard hooks of the
 * ui layer for the lifetime of the object. The hooks record each request and answer it from queues
 * the test fills in advance. The constructor installs lambdas that capture this and keeps the
 * handlers they replace, and the destructor puts those back. One mutex guards all queues and
 * records, so code on another thread may raise dialogs while the test reads copies. A dialog
 * raised with nothing queued counts in Unscripted and gets a default answer.
 */
#include "tests/support/ScriptedDialogs.h"

#include <utility>

namespace vantrel::test {

// Each Set...Handler call returns the handler it replaced, and that handler is kept for the
// destructor. The lambdas capture this, so the object must outlive every call made through them.
ScriptedDialogs::ScriptedDialogs() {
  m_previousMessageBox =
      ui::SetMessageBoxHandler([this](const ui::MessageBoxRequest& request) { return OnMessageBox(request); });
  m_previousFileChooser =
      ui::SetFileChooserHandler([this](const ui::FileChooserRequest& request) { return OnFileChooser(request); });
  m_previousFolderChooser = ui::SetFolderChooserHandler(
      [this](const ui::FolderChooserRequest& request) { return OnFolderChooser(request); });
  m_previousShellOpen = ui::SetShellOpenHandler([this](const std::string& target) { return OnShellOpen(target); });
  m_previousClipboard = ui::SetClipboardHandler(ui::ClipboardHandler{
      [this](const std::string& text) { return OnSetClipboard(text); }, [this] { return OnGetClipboard(); }});
}

// Puts the saved handlers back in the reverse order of installation, moving them out of the
// members.
ScriptedDialogs::~ScriptedDialogs() {
  ui::SetClipboardHandler(std::move(m_previousClipboard));
  ui::SetShellOpenHandler(std::move(m_previousShellOpen));
  ui::SetFolderChooserHandler(std::move(m_previousFolderChooser));
  ui::SetFileChooserHandler(std::move(m_previousFileChooser));
  ui::SetMessageBoxHandler(std::move(m_previousMessageBox));
}

void ScriptedDialogs::AnswerMessage(int id) {
  // A fixed id is wrapped in a function so that fixed and computed answers share one queue and are
  // used in the order they were added.
  AnswerMessageWith([id](const ui::MessageBoxRequest&) { return id; });
}

void ScriptedDialogs::AnswerMessageWith(std::function<int(const ui::MessageBoxRequest&)> answer) {
  std::lock_guard lock(m_mutex);
  m_messageAnswers.push_back(std::move(answer));
}

void ScriptedDialogs::AnswerFile(std::optional<std::string> path) {
  std::lock_guard lock(m_mutex);
  m_fileAnswers.push_back(std::move(path));
}

void ScriptedDialogs::AnswerFolder(std::optional<std::string> folder) {
  std::lock_guard lock(m_mutex);
  m_folderAnswers.push_back(std::move(folder));
}

void ScriptedDialogs::SetShellOpenResult(bool result) {
  std::lock_guard lock(m_mutex);
  m_shellOpenResult = result;
}

std::vector<ScriptedDialogs::ShownMessage> ScriptedDialogs::Messages() const {
  std::lock_guard lock(m_mutex);
  return m_messages;
}

std::vector<ui::FileChooserRequest> ScriptedDialogs::FileChoosers() const {
  std::lock_guard lock(m_mutex);
  return m_fileChoosers;
}

std::vector<ui::FolderChooserRequest> ScriptedDialogs::FolderChoosers() const {
  std::lock_guard lock(m_mutex);
  return m_folderChoosers;
}

std::vector<std::string> ScriptedDialogs::ShellOpened() const {
  std::lock_guard lock(m_mutex);
  return m_shellOpened;
}

std::vector<std::string> ScriptedDialogs::ClipboardTexts() const {
  std::lock_guard lock(m_mutex);
  return m_clipboardTexts;
}

std::string ScriptedDialogs::ClipboardText() const {
  std::lock_guard lock(m_mutex);
  return m_clipboard;
}

int ScriptedDialogs::Unscripted() const {
  std::lock_guard lock(m_mutex);
  return m_unscripted;
}

// Counts the queued message, file and folder answers that are still unused; shell open and the
// clipboard have no queue. A count above zero at the end of a test means some scripted dialog
// never appeared.
int ScriptedDialogs::Pending() const {
  std::lock_guard lock(m_mutex);
  return static_cast<int>(m_messageAnswers.size() + m_fileAnswers.size() + m_folderAnswers.size());
}

int ScriptedDialogs::OnMessageBox(const ui::MessageBoxRequest& request) {
  std::function<int(const ui::MessageBoxRequest&)> answer;
  {
    std::lock_guard lock(m_mutex);
    // The box is recorded before an answer is chosen, so unscripted boxes appear in Messages as
    // well.
    m_messages.push_back(ShownMessage{request.text, request.caption, request.flags});
    if (m_messageAnswers.empty()) {
      ++m_unscripted;
      // With nothing queued, the box counts as unscripted and gets the value ui::CloseAnswer gives
      // for its flags.
      return ui::CloseAnswer(request.flags);
    }
    // The oldest queued answer goes to the next box shown.
    answer = std::move(m_messageAnswers.front());
    m_messageAnswers.pop_front();
  }
  // Outside the lock: the answer may look at this recorder or show another box.
  return answer(request);
}

std::optional<std::string> ScriptedDialogs::OnFileChooser(const ui::FileChooserRequest& request) {
  std::lock_guard lock(m_mutex);
  m_fileChoosers.push_back(request);
  if (m_fileAnswers.empty()) {
    ++m_unscripted;
    // An unscripted chooser yields nullopt and counts in Unscripted. A queued nullopt yields the
    // same value but is not counted, which lets a test script a dismissal on purpose.
    return std::nullopt;
  }
  std::optional<std::string> answer = std::move(m_fileAnswers.front());
  m_fileAnswers.pop_front();
  return answer;
}

std::optional<std::string> ScriptedDialogs::OnFolderChooser(const ui::FolderChooserRequest& request) {
  std::lock_guard lock(m_mutex);
  m_folderChoosers.push_back(request);
  if (m_folderAnswers.empty()) {
    ++m_unscripted;
    return std::nullopt;
  }
  std::optional<std::string> answer = std::move(m_folderAnswers.front());
  m_folderAnswers.pop_front();
  return answer;
}

bool ScriptedDialogs::OnShellOpen(const std::string& target) {
  std::lock_guard lock(m_mutex);
  m_shellOpened.push_back(target);
  // Every shell open gets the one result set by SetShellOpenResult; there is no queue of results.
  return m_shellOpenResult;
}

bool ScriptedDialogs::OnSetClipboard(const std::string& text) {
  std::lock_guard lock(m_mutex);
  m_clipboardTexts.push_back(text);
  // The whole history is kept for ClipboardTexts, and the latest text is what OnGetClipboard and
  // ClipboardText return, so a paste sees the last copy.
  m_clipboard = text;
  // Setting the clipboard always reports success.
  return true;
}

std::string ScriptedDialogs::OnGetClipboard() {
  std::lock_guard lock(m_mutex);
  return m_clipboard;
}

}  // namespace vantrel::test
