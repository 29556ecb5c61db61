/*
 * Backup dialog built in code: a read-only name field filled from the given database, a path field
 * with a browse button, and OK and Cancel. The field values live in member strings, and UpdateData
 * copies them between the members and the controls. accept reads the controls back before closing,
 * so BackupPath and DatabaseName return what was shown.
 */
#include "app/admin/BackupDlg.h"

#include <utility>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/admin/DialogControls.h"

CBackupDlg::CBackupDlg(QWidget* parent, std::string database)
    : QDialog(parent), m_strGivenDatabase(std::move(database)) {
  setWindowTitle(QString::fromUtf8("データベースバックアップダイアログ"));
  m_pathEdit = new QLineEdit(this);
  // The id stored as the object name is what Control(id) looks up.
  admin::SetControlId(m_pathEdit, IDC_BACKUP_PATH);
  auto* browse = new QPushButton(QStringLiteral("..."), this);
  admin::SetControlId(browse, IDC_BROWSE);
  // With auto-default off, focusing the browse button does not make it the button that Enter
  // presses.
  browse->setAutoDefault(false);
  m_nameEdit = new QLineEdit(this);
  m_nameEdit->setReadOnly(true);
  admin::SetControlId(m_nameEdit, IDC_DATABASE_NAME);

  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(m_pathEdit, 1);
  pathRow->addWidget(browse);
  auto* form = new QFormLayout;
  auto* pathLabel = new QLabel(QString::fromUtf8("バックアップ先(&B):"), this);
  pathLabel->setBuddy(m_pathEdit);
  auto* nameLabel = new QLabel(QString::fromUtf8("バックアップ対象データベース名(&N):"), this);
  nameLabel->setBuddy(m_nameEdit);
  form->addRow(nameLabel, m_nameEdit);
  form->addRow(pathLabel, pathRow);

  auto* buttons = admin::AddOkCancelButtons(this);
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // The width is fixed at 460 and the height follows the layout's hint.
  resize(460, sizeHint().height());

  // The name is shown and the path starts empty.
  m_strDatabaseName = m_strGivenDatabase;
  UpdateData(false);
}

QWidget* CBackupDlg::Control(int id) const { return admin::FindControl(this, id); }

void CBackupDlg::UpdateData(bool readControls) {
  if (readControls) {
    m_strBackupPath = m_pathEdit->text().toStdString();
    m_strDatabaseName = m_nameEdit->text().toStdString();
  } else {
    m_pathEdit->setText(QString::fromStdString(m_strBackupPath));
    m_nameEdit->setText(QString::fromStdString(m_strDatabaseName));
  }
}

void CBackupDlg::OnBrowse() {
  // The fields are pulled in first, so writing them back below restores what is shown, apart from
  // the new path.
  UpdateData(true);
  // true lets the user name a file that does not exist yet; an existing one is confirmed first.
  const std::string path = admin::ChooseAnyFile(this, true);
  if (path.empty()) return;
  m_strBackupPath = path;
  UpdateData(false);
}

void CBackupDlg::accept() {
  // The controls are read before closing, so the getters see the final text.
  UpdateData(true);
  QDialog::accept();
}
