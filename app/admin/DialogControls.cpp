/*
 * Shared helpers for the admin dialogs: a file chooser that shows every file, and OK and Cancel
 * buttons that carry the ids 1 and 2 so that FindControl can reach them.
 */
#include "app/admin/DialogControls.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include "platform/ui/FileChooser.h"

namespace admin {

std::string ChooseAnyFile(QWidget* owner, bool newFile) {
  vantrel::ui::FileChooserRequest request;
  request.parent = owner;
  // Save mode allows a name that does not exist yet. overwritePrompt then asks before an existing
  // file is taken.
  request.save = newFile;
  request.initialFileName = "*.*";
  // "*" is what "*.*" means on a system whose file names need no dot.
  request.filters = {{"すべて(*.*)", "*"}};
  request.overwritePrompt = true;
  // Cancel gives an empty string, which the callers treat as no choice.
  return vantrel::ui::ChooseFile(request).value_or(std::string());
}

QDialogButtonBox* AddOkCancelButtons(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  SetControlId(buttons->button(QDialogButtonBox::Ok), 1);
  SetControlId(buttons->button(QDialogButtonBox::Cancel), 2);
  // Only the Cancel text is replaced; OK keeps Qt's text.
  buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("キャンセル"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace admin
