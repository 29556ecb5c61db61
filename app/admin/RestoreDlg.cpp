/*
 * Builds the restore dialog's three edit fields, two browse buttons and OK/Cancel, and keeps the
 * three string members in step with the edits through UpdateData, which reads the edits when given
 * true and writes them when given false. Each browse handler reads the edits first, changes a
 * member, then writes all three back. accept reads the edits and keeps the dialog open while the
 * file or the name is empty.
 */
#include "app/admin/RestoreDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/admin/AdminStatements.h"
#include "app/admin/DialogControls.h"
#include "platform/ui/FolderChooser.h"
#include "platform/ui/MessageBox.h"

namespace {

// Not auto-default, so giving the button focus does not make it the button that Enter presses.
QPushButton* BrowseButton(QWidget* parent, int id) {
  auto* button = new QPushButton(QStringLiteral("..."), parent);
  admin::SetControlId(button, id);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

CRestoreDlg::CRestoreDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8("データベース復元ダイアログ"));
  m_fileEdit = new QLineEdit(this);
  admin::SetControlId(m_fileEdit, IDC_BACKUP_FILE);
  m_nameEdit = new QLineEdit(this);
  admin::SetControlId(m_nameEdit, IDC_DATABASE_NAME);
  m_folderEdit = new QLineEdit(this);
  admin::SetControlId(m_folderEdit, IDC_RESTORE_FOLDER);
  QPushButton* browseFile = BrowseButton(this, IDC_BROWSE_FILE);
  QPushButton* browseFolder = BrowseButton(this, IDC_BROWSE_FOLDER);

  auto* form = new QFormLayout;
  // The label's buddy takes the focus for the label's & mnemonic; the name row passes no button
  // and gets only its edit.
  auto addRow = [this, form](const char* label, QLineEdit* edit, QPushButton* button) {
    auto* text = new QLabel(QString::fromUtf8(label), this);
    text->setBuddy(edit);
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    if (button != nullptr) row->addWidget(button);
    form->addRow(text, row);
  };
  addRow("復元ファイル(&F):", m_fileEdit, browseFile);
  addRow("データベース名(&N):", m_nameEdit, nullptr);
  addRow("復元先(&R):", m_folderEdit, browseFolder);

  auto* buttons = admin::AddOkCancelButtons(this);
  connect(browseFile, &QPushButton::clicked, this, [this] { OnBrowseFile(); });
  connect(browseFolder, &QPushButton::clicked, this, [this] { OnBrowseFolder(); });

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // Width fixed at 460; height follows the layout's own hint.
  resize(460, sizeHint().height());
}

QWidget* CRestoreDlg::Control(int id) const { return admin::FindControl(this, id); }

void CRestoreDlg::UpdateData(bool readControls) {
  if (readControls) {
    m_strBackupFile = m_fileEdit->text().toStdString();
    m_strDatabaseName = m_nameEdit->text().toStdString();
    m_strRestoreFolder = m_folderEdit->text().toStdString();
  } else {
    m_fileEdit->setText(QString::fromStdString(m_strBackupFile));
    m_nameEdit->setText(QString::fromStdString(m_strDatabaseName));
    m_folderEdit->setText(QString::fromStdString(m_strRestoreFolder));
  }
}

void CRestoreDlg::OnBrowseFile() {
  UpdateData(true);
  const std::string path = admin::ChooseAnyFile(this, false);
  if (path.empty()) return;
  m_strBackupFile = path;
  // The name is derived from the file only while it is empty, so a typed name is never replaced.
  if (m_strDatabaseName.empty()) m_strDatabaseName = admin::DatabaseNameFromBackupFile(path);
  UpdateData(false);
}

void CRestoreDlg::OnBrowseFolder() {
  UpdateData(true);
  vantrel::ui::FolderChooserRequest request;
  request.parent = this;
  request.title = "復元先の選択";
  request.caption = "フォルダの選択";
  const std::optional<std::string> folder = vantrel::ui::ChooseFolder(request);
  // No folder chosen: members and edits stay as they were.
  if (!folder) return;
  m_strRestoreFolder = *folder;
  UpdateData(false);
}

void CRestoreDlg::accept() {
  UpdateData(true);
  // The folder is not checked; on a missing value the message shows and the dialog stays open.
  if (m_strBackupFile.empty() || m_strDatabaseName.empty()) {
    vantrel::ui::MessageBox(this, "情報を設定してください", "", vantrel::ui::MB_OK);
    return;
  }
  QDialog::accept();
}
