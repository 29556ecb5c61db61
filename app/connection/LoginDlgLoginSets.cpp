// The login dialog's login sets: the list of saved sets, choosing one, and
// creating, renaming, deleting, saving and comparing them.

#include "app/connection/LoginDlg.h"

#include <string>

#include <QComboBox>
#include <QListWidget>
#include <QSignalBlocker>

#include "app/connection/ComboSearch.h"
#include "app/connection/LoginDlgSupport.h"
#include "app/connection/LoginSetNameDlg.h"
#include "platform/core/BaseFolder.h"
#include "platform/ui/MessageBox.h"

using logindlg::Ask;
using logindlg::Tell;
using logindlg::ToQt;
using logindlg::ToStd;
using logindlg::WithName;
using vantrel::ui::IDOK;
using vantrel::ui::IDYES;
using vantrel::ui::MB_OKCANCEL;
using vantrel::ui::MB_YESNO;

namespace {

// A failure message: what failed for set name, then why.
void TellFailure(QWidget* parent, const char* format, const std::string& name, const std::string& reason) {
  Tell(parent, WithName(format, name) + "\n" + reason);
}

}  // namespace

void CLoginDlg::OnSelchangeLoginSetList() {
  const std::string selected = SelectedLoginSet();
  if (selected.empty() || selected == m_setName) return;

  UpdateData(true);
  if (!m_currentSetName.empty() && IsLoginSetChanged(m_currentSetName)) {
    if (Ask(this, kSaveChangedQuestion, MB_YESNO) == IDYES && !SaveLoginSet(m_currentSetName)) {
      // The edits the user wanted kept stay on screen, their set selected.
      m_setName = m_currentSetName;
      UpdateData(false);
      return;
    }
  }

  bool unreadable = false;
  const CLoginSet::Values loaded = LoadLoginSet(m_setName, &unreadable);
  m_database = loaded.db;
  m_password = loaded.pass;
  m_server = loaded.server;
  m_user = loaded.user;
  m_chooseDatabase = loaded.dbaftsel;
  m_odbcType = loaded.odbctype;
  m_currentSetName = m_setName;
  UpdateData(false);

  // An empty type text (a set saved with no type) selects no type either.
  int type = -1;
  for (int i = 0; i < m_typeCombo->count() && type < 0 && !loaded.dbtype.empty(); ++i) {
    if (StartsWithNoCase(ToStd(m_typeCombo->itemText(i)), loaded.dbtype)) type = i;
  }
  m_typeCombo->setCurrentIndex(type);

  ApplyChooseDatabase();
  ApplyType();
  TellPasswordProblems(unreadable);
}


void CLoginDlg::OnNewLoginSet() {
  CLoginSetNameDlg nameDlg(this);
  if (nameDlg.exec() != QDialog::Accepted) return;
  const std::string& name = nameDlg.Name();
  if (FindLoginSet(name) >= 0) {
    Tell(this, kNameExistsMessage);
    return;
  }
  // The file is written when the set is first saved; the selection stays.
  const QSignalBlocker blocker(m_setList);
  int at = 0;
  while (at < m_setList->count() && CompareNoCase(ToStd(m_setList->item(at)->text()), name) <= 0) ++at;
  m_setList->insertItem(at, ToQt(name));
}


void CLoginDlg::OnRenameLoginSet() {
  const int row = m_setList->currentRow();
  if (row < 0 || !m_setList->item(row)->isSelected()) return;
  // Values typed since they were last read would otherwise be lost when the
  // values are written back below.
  UpdateData(true);
  const std::string oldName = ToStd(m_setList->item(row)->text());
  CLoginSetNameDlg nameDlg(this, oldName);
  if (nameDlg.exec() != QDialog::Accepted) return;
  const std::string newName = nameDlg.Name();
  if (FindLoginSet(newName) >= 0) {
    Tell(this, kNameExistsMessage);
    return;
  }
  // A set never saved has no file yet; its entry is renamed all the same.
  std::string error;
  if (!CLoginSet::Rename(vantrel::paths::BaseFolder(), oldName, newName, &error)) {
    TellFailure(this, kRenameFailedMessage, oldName, error);
    return;
  }
  {
    const QSignalBlocker blocker(m_setList);
    m_setList->item(row)->setText(ToQt(newName));
  }
  m_setName = newName;
  m_currentSetName = newName;
  UpdateData(false);
}


void CLoginDlg::OnDeleteLoginSet() {
  if (Ask(this, kDeleteQuestion, MB_OKCANCEL) != IDOK) return;
  UpdateData(true);
  const int row = m_setList->currentRow();
  if (row < 0 || !m_setList->item(row)->isSelected()) return;

  const std::string name = ToStd(m_setList->item(row)->text());
  std::string error;
  if (!CLoginSet::Remove(vantrel::paths::BaseFolder(), name, &error)) {
    TellFailure(this, kDeleteFailedMessage, name, error);
    return;
  }
  {
    const QSignalBlocker blocker(m_setList);
    delete m_setList->takeItem(row);
  }
  // The first remaining set becomes the selected and current set; the fields
  // keep the deleted set's values.
  SelectLoginSet(m_setList->count() > 0 ? 0 : -1);
  m_setName = SelectedLoginSet();
  m_currentSetName = m_setName;
  UpdateData(false);
}


CLoginSet::Values CLoginDlg::DialogValues() const {
  CLoginSet::Values values;
  values.dbtype = TypeText();
  values.server = m_server;
  values.user = m_user;
  values.pass = m_password;
  values.db = m_database;
  values.dbaftsel = m_chooseDatabase != 0 ? 1 : 0;
  values.odbctype = m_odbcType;
  return values;
}


bool CLoginDlg::SaveLoginSet(const std::string& name) {
  vantrel::paths::EnsureBaseFolder();
  std::string error;
  if (CLoginSet::Save(vantrel::paths::BaseFolder(), name, DialogValues(), &error)) return true;
  TellFailure(this, kSaveFailedMessage, name, error);
  return false;
}


CLoginSet::Values CLoginDlg::LoadLoginSet(const std::string& name, bool* unreadable) const {
  return CLoginSet::Load(vantrel::paths::BaseFolder(), name, unreadable);
}


bool CLoginDlg::IsLoginSetChanged(const std::string& name) const {
  if (name.empty()) return false;
  const CLoginSet::Values stored = LoadLoginSet(name);
  const CLoginSet::Values shown = DialogValues();
  return stored.dbtype != shown.dbtype || stored.db != shown.db || stored.pass != shown.pass ||
         stored.server != shown.server || stored.user != shown.user || stored.dbaftsel != m_chooseDatabase ||
         stored.odbctype != shown.odbctype;
}


int CLoginDlg::FindLoginSet(const std::string& name) const {
  for (int i = 0; i < m_setList->count(); ++i) {
    if (CompareNoCase(ToStd(m_setList->item(i)->text()), name) == 0) return i;
  }
  return -1;
}


std::string CLoginDlg::SelectedLoginSet() const {
  const QList<QListWidgetItem*> selected = m_setList->selectedItems();
  return selected.isEmpty() ? std::string() : ToStd(selected.first()->text());
}


void CLoginDlg::SelectLoginSet(int row) {
  const QSignalBlocker blocker(m_setList);
  if (row < 0) {
    m_setList->clearSelection();
    m_setList->setCurrentRow(-1);
    return;
  }
  m_setList->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

