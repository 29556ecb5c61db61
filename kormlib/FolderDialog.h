#pragma once
// The folder chooser of the library's callers, shown through the chooser seam
// of platform/ui so tests answer it from a script.

#include <string>

#include "platform/ui/FolderChooser.h"

class QWidget;

class CFolderDialog {
 public:
  // owner: the chooser's parent window (may be null); title: the window title
  // ("復元先の選択"); caption: the prompt above the folders ("フォルダの
  // 選択"); reserved is not used. Null texts count as empty. UI thread.
  CFolderDialog(QWidget* owner, const char* title, const char* caption, void* reserved);

  // Shows the chooser. Returns 1 when the user chose a folder, 0 when cancelled.
  int DoModal();

  // The chosen folder's full path; empty before a confirmed DoModal.
  const std::string& GetFolder() const { return m_folder; }

  // What DoModal asks the chooser.
  const vantrel::ui::FolderChooserRequest& Request() const { return m_request; }

 private:
  vantrel::ui::FolderChooserRequest m_request;
  std::string m_folder;
};
