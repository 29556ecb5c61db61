/*
 * Fills the two-column property list for one table. It first empties the list, then looks the name
 * up in the database object's stored table records. If a record is found, it appends label and
 * value rows for the owner, the name and the kind text, and then fits the columns.
 */
#include "app/workspace/TablePage.h"

#include <string>
#include <utility>

#include "db/AdoDatabase.h"
#include "db/TableInfo.h"

CTablePage::CTablePage(QWidget* parent) : CPropertyList(parent) {}

CTablePage::~CTablePage() = default;

const char* CTablePage::KindText(int kind) {
  switch (kind) {
    case TABLE_KIND_TABLE:
      return "テーブル";
    case TABLE_KIND_SYSTEM:
      return "システムテーブル";
    case TABLE_KIND_VIEW:
      return "ビュー";
    default:
      return "不明";
  }
}

void CTablePage::ShowTableInfo(CAdoDatabase* database, const char* name) {
  DeleteAllItems();
  if (name == nullptr || database == nullptr) return;
  const tagTABLEINFO* info = database->GetTableInfo(name);
  if (info == nullptr) return;
  // Each value becomes a std::string, so the rows hold their own text.
  const std::pair<const char*, std::string> rows[] = {
      {"オーナー", info->szOwner}, {"テーブル名", info->szName}, {"種別", KindText(info->nKind)}};
  for (const auto& [label, value] : rows) {
    // Inserting at GetItemCount() appends, so the rows keep the array's order.
    const int row = InsertItem(GetItemCount(), label);
    SetItemText(row, 1, value);
  }
  AutoFitColumns();
}
