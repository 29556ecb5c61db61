#pragma once
// Dialog controls are found by their number: every control of the
// administration dialogs carries its id as its object name. UI thread only.

#include <string>

#include <QString>
#include <QWidget>

class QDialog;
class QDialogButtonBox;

namespace admin {

inline void SetControlId(QWidget* control, int id) { control->setObjectName(QString::number(id)); }

inline QWidget* FindControl(const QWidget* dialog, int id) {
  return dialog->findChild<QWidget*>(QString::number(id));
}

// The OK (id 1) and キャンセル (id 2) buttons of a dialog, wired to its
// accept and reject.
QDialogButtonBox* AddOkCancelButtons(QDialog* dialog);

// The file chooser of the backup and restore dialogs, showing every file.
// newFile lets the user name a file that does not exist yet (a backup's
// target), asking before an existing one is chosen. Returns the chosen full
// path, or empty when cancelled.
std::string ChooseAnyFile(QWidget* owner, bool newFile);

}  // namespace admin
