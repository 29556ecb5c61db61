/*
 * Stores the parent and null-safe texts as a chooser request at construction; DoModal asks the
 * platform chooser and keeps a path only when a non-empty one is returned.
 */
#include "kormlib/FolderDialog.h"

#include <optional>

CFolderDialog::CFolderDialog(QWidget* owner, const char* title, const char* caption, void* /*reserved*/) {
  m_request.parent = owner;
  m_request.title = title != nullptr ? title : "";
  m_request.caption = caption != nullptr ? caption : "";
}

int CFolderDialog::DoModal() {
  const std::optional<std::string> chosen = vantrel::ui::ChooseFolder(m_request);
  if (!chosen || chosen->empty()) {
    return 0;
  }
  m_folder = *chosen;
  return 1;
}
