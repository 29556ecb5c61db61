#include "app/connection/LoginSetNameDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/connection/LoginSet.h"
#include "platform/core/BaseFolder.h"
#include "platform/ui/MessageBox.h"

CLoginSetNameDlg::CLoginSetNameDlg(QWidget* parent, const std::string& name) : QDialog(parent), m_name(name) {
  setWindowTitle(QStringLiteral("ログインセット名の入力"));

  auto* label = new QLabel(QStringLiteral("ログインセット名:"), this);
  m_nameEdit = new QLineEdit(QString::fromStdString(m_name), this);
  m_nameEdit->setObjectName(QString::number(IDC_SETNAME));
  m_nameEdit->setMaxLength(kMaxNameLength);
  label->setBuddy(m_nameEdit);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(m_nameEdit, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
  resize(360, sizeHint().height());
}

void CLoginSetNameDlg::accept() {
  const std::string name = m_nameEdit->text().toStdString();
  // The name becomes a file name in the base folder: a '/' or "." / ".."
  // would put the set file somewhere else, an empty name would give a
  // nameless hidden file, and a name too long for the file system (with the
  // room its temporary needs) could never be saved.
  if (!CLoginSet::IsValidName(name, vantrel::paths::BaseFolder())) {
    vantrel::ui::MessageBox(this, kInvalidNameMessage, {}, vantrel::ui::MB_OK | vantrel::ui::MB_ICONEXCLAMATION);
    m_nameEdit->setFocus();
    return;
  }
  m_name = name;
  QDialog::accept();
}
