/*
 * Generator options dialog. Callers fill m_arrTableNames, m_arrProcedureNames and the option flags
 * before exec, which rebuilds both check lists with every name checked. The flags travel between
 * the members and the check boxes through UpdateData. Space sets the checks of all selected rows
 * together, and accept trims each name vector to its checked rows. A side with no names is
 * disabled, and OK is disabled when both sides are empty.
 */
#include "app/admin/GenerateSqlDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/admin/CheckListCtrl.h"
#include "app/admin/DialogControls.h"

CGenerateSqlDlg::CGenerateSqlDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8("再現SQLの生成"));
  m_ignoreIdentity = new QCheckBox(QString::fromUtf8("IDENTITY属性を無視する"), this);
  admin::SetControlId(m_ignoreIdentity, IDC_IGNORE_IDENTITY);
  m_allNullable = new QCheckBox(QString::fromUtf8("全てNULL可能にする"), this);
  admin::SetControlId(m_allNullable, IDC_ALL_NULLABLE);
  m_tableList = new CCheckListCtrl(this);
  admin::SetControlId(m_tableList, IDC_TABLE_LIST);
  m_outputProcedures = new QCheckBox(QString::fromUtf8("プロシージャを出力する"), this);
  admin::SetControlId(m_outputProcedures, IDC_OUTPUT_PROCEDURES);
  m_procedureList = new CCheckListCtrl(this);
  admin::SetControlId(m_procedureList, IDC_PROCEDURE_LIST);

  auto* tableGroup = new QGroupBox(QString::fromUtf8("対象テーブルの設定"), this);
  auto* tableLayout = new QVBoxLayout(tableGroup);
  tableLayout->addWidget(m_ignoreIdentity);
  tableLayout->addWidget(m_allNullable);
  tableLayout->addWidget(m_tableList, 1);
  auto* procedureGroup = new QGroupBox(this);
  auto* procedureLayout = new QVBoxLayout(procedureGroup);
  procedureLayout->addWidget(m_outputProcedures);
  procedureLayout->addWidget(m_procedureList, 1);

  auto* buttons = admin::AddOkCancelButtons(this);
  m_ok = buttons->button(QDialogButtonBox::Ok);
  // clicked fires only on user action, not on the setChecked in UpdateData.
  connect(m_outputProcedures, &QCheckBox::clicked, this, [this] { OnOutputProcedures(); });
  for (CCheckListCtrl* list : {m_tableList, m_procedureList}) {
    // Each list's handler is given that list, so one slot serves both.
    connect(list, &CCheckListCtrl::KeyDown, this,
            [this, list](int key, bool* handled) { OnListKeyDown(list, key, handled); });
  }

  auto* layout = new QVBoxLayout(this);
  // The table group gets three parts of the extra height, the procedure group two.
  layout->addWidget(tableGroup, 3);
  layout->addWidget(procedureGroup, 2);
  layout->addWidget(buttons);
  resize(420, 520);
}

QWidget* CGenerateSqlDlg::Control(int id) const { return admin::FindControl(this, id); }

int CGenerateSqlDlg::exec() {
  // Filling happens here rather than in the constructor, so names set after construction are
  // shown, and each exec starts over.
  OnInitDialog();
  return QDialog::exec();
}

void CGenerateSqlDlg::OnInitDialog() {
  for (CCheckListCtrl* list : {m_tableList, m_procedureList}) {
    // Items and columns are cleared so a repeated exec does not duplicate them.
    list->DeleteAllItems();
    while (list->GetColumnCount() > 0) list->DeleteColumn(0);
  }
  m_tableList->InsertColumn(0, "テーブル名");
  m_procedureList->InsertColumn(0, "プロシージャ名");
  // The flags are pushed into the boxes before any of them is disabled below.
  UpdateData(false);

  if (!m_arrTableNames.empty()) {
    for (const std::string& name : m_arrTableNames) {
      const int row = m_tableList->InsertItem(m_tableList->GetItemCount(), name);
      m_tableList->SetCheck(row, true);
    }
  } else {
    m_ignoreIdentity->setEnabled(false);
    m_allNullable->setEnabled(false);
    m_tableList->setEnabled(false);
  }
  if (!m_arrProcedureNames.empty()) {
    for (const std::string& name : m_arrProcedureNames) {
      const int row = m_procedureList->InsertItem(m_procedureList->GetItemCount(), name);
      m_procedureList->SetCheck(row, true);
    }
  } else {
    m_outputProcedures->setEnabled(false);
  }
  m_tableList->AutoFitColumns();
  m_procedureList->AutoFitColumns();
  // The list follows the procedure flag, and it stays disabled when there are no procedures.
  m_procedureList->setEnabled(m_bOutputProcedures && !m_arrProcedureNames.empty());
  // With nothing to choose there is nothing to accept.
  if (m_arrTableNames.empty() && m_arrProcedureNames.empty()) m_ok->setEnabled(false);
}

void CGenerateSqlDlg::UpdateData(bool readControls) {
  if (readControls) {
    m_bIgnoreIdentity = m_ignoreIdentity->isChecked();
    m_bAllNullable = m_allNullable->isChecked();
    m_bOutputProcedures = m_outputProcedures->isChecked();
  } else {
    m_ignoreIdentity->setChecked(m_bIgnoreIdentity);
    m_allNullable->setChecked(m_bAllNullable);
    m_outputProcedures->setChecked(m_bOutputProcedures);
  }
}

void CGenerateSqlDlg::OnOutputProcedures() {
  UpdateData(true);
  // The list is enabled only while the box is checked.
  m_procedureList->setEnabled(m_bOutputProcedures);
}

void CGenerateSqlDlg::OnListKeyDown(CCheckListCtrl* list, int key, bool* handled) {
  // Other keys are left to the list's own handling.
  if (key != Qt::Key_Space) return;
  UpdateData(true);
  // The new state is the inverse of the current row's: a checked current row with three rows
  // selected unchecks all three. With no current row, -1 reads as unchecked, so the selection
  // becomes checked.
  const bool checked = !list->GetCheck(list->GetSelectionMark());
  for (int row : list->GetSelectedRows()) {
    list->SetCheck(row, checked);
  }
  *handled = true;
}

void CGenerateSqlDlg::accept() {
  UpdateData(true);
  auto keepChecked = [](CCheckListCtrl* list, std::vector<std::string>& names) {
    // The loop goes back to front so erasing does not shift the rows still to visit. Row i matches
    // name i because the lists were filled in vector order.
    for (int row = static_cast<int>(names.size()) - 1; row >= 0; --row) {
      if (!list->GetCheck(row)) names.erase(names.begin() + row);
    }
  };
  keepChecked(m_tableList, m_arrTableNames);
  keepChecked(m_procedureList, m_arrProcedureNames);
  QDialog::accept();
}
