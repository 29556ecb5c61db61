/*
 * Drop selection dialog: fills a check list with database names, taken from the caller or, when
 * none are given, from the session's database recordset. The four system databases are left out.
 * On OK the name vector is rebuilt from the checked rows, so the vector and the list agree in
 * order only after accept.
 */
#include "app/admin/DatabaseEraserDlg.h"

#include <array>
#include <string_view>
#include <utility>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/admin/CheckListCtrl.h"
#include "app/admin/DialogControls.h"
#include "db/AdoDatabase.h"
#include "db/ado/Recordset.h"
#include "platform/ui/MessageBox.h"

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // Only ASCII letters are folded; every other byte must match exactly.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool IsSystemDatabase(std::string_view name) {
  // Matched without case, so "MASTER" and "TempDB" are left out too.
  static constexpr std::array<std::string_view, 4> kSystem = {"master", "model", "tempdb", "msdb"};
  for (std::string_view system : kSystem) {
    if (EqualsIgnoringCase(name, system)) return true;
  }
  return false;
}

}  // namespace

CDatabaseEraserDlg::CDatabaseEraserDlg(QWidget* parent, CAdoDatabase* database, std::vector<std::string> names)
    : QDialog(parent), m_database(database), m_arrDatabaseNames(std::move(names)) {
  setWindowTitle(QString::fromUtf8("データベースイレーサー"));
  m_list = new CCheckListCtrl(this);
  admin::SetControlId(m_list, IDC_LIST);
  auto* buttons = admin::AddOkCancelButtons(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_list, 1);
  layout->addWidget(buttons);
  resize(320, 360);
  OnInitDialog();
}

void CDatabaseEraserDlg::OnInitDialog() {
  m_list->InsertColumn(0, "データベース名");
  // The session is asked only when the caller gave no names and a session exists.
  if (m_arrDatabaseNames.empty() && m_database != nullptr) {
    RecordsetPtr databases = m_database->GetDatabases();
    if (!databases) {
      // When the query fails, its error is shown and the list stays empty.
      vantrel::ui::MessageBox(this, m_database->GetError(), "", vantrel::ui::MB_OK);
    } else {
      while (!databases->IsEOF()) {
        const ado::Variant value = m_database->GetFieldValue(databases, "DATABASE_NAME");
        // Rows with a null name are skipped.
        if (!value.IsNull()) m_arrDatabaseNames.push_back(value.ToString());
        databases->MoveNext();
      }
    }
  }
  for (const std::string& name : m_arrDatabaseNames) {
    // System names are skipped here but stay in the vector until accept clears it.
    if (IsSystemDatabase(name)) continue;
    const int row = m_list->InsertItem(m_list->GetItemCount(), name);
    m_list->SetCheck(row, false);
  }
  m_list->AutoFitColumns();
}

void CDatabaseEraserDlg::accept() {
  // Rebuilt from the list's rows, so only checked, non-system names remain, in list order.
  m_arrDatabaseNames.clear();
  for (int row = 0; row < m_list->GetItemCount(); ++row) {
    if (m_list->GetCheck(row)) m_arrDatabaseNames.push_back(m_list->GetItemText(row, 0));
  }
  QDialog::accept();
}
