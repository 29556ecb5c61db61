/*
 * Fills the transposed column page from one of two sources: a table's column records from the
 * session, or the field descriptions of a run's result. Both paths go through BeginFill, which
 * clears the page and writes the five row labels, then AddColumn once per column or field, then
 * EndFill. Drawing stays off between BeginFill and EndFill.
 */
#include "app/workspace/ColumnPage.h"

#include <memory>
#include <optional>

#include "app/workspace/SqlTypeName.h"
#include "db/AdoDatabase.h"
#include "db/ColumnInfo.h"
#include "db/ado/DataTypes.h"

namespace {

// Column type codes of a catalog whose length the page shows.
bool ShowsLength(const std::string& typeName) { return typeName == "char" || typeName == "wchar"; }

// "○" when the provider told the property and it is true.
const char* PropertyMark(const std::optional<bool>& property) {
  // An unknown property (no value) shows the same mark as false.
  return property.value_or(false) ? CColumnPage::kYes : CColumnPage::kNo;
}

}  // namespace

CColumnPage::CColumnPage(QWidget* parent) : CPropertyList(parent) {}

CColumnPage::~CColumnPage() = default;

void CColumnPage::BeginFill(bool labels) {
  DeleteAllItems();
  while (GetColumnCount() > 1) DeleteColumn(GetColumnCount() - 1);
  if (!labels) return;
  // Drawing is turned back on only in EndFill, so every caller passing true must reach EndFill.
  setUpdatesEnabled(false);
  for (const char* label : kRowLabels) InsertItem(GetItemCount(), label);
}

void CColumnPage::EndFill() {
  AutoFitColumns();
  setUpdatesEnabled(true);
  viewport()->update();
}

void CColumnPage::ShowColumnInfo(CAdoDatabase* database, const char* text) {
  const bool fill = text != nullptr && database != nullptr;
  BeginFill(fill);
  // Returning before EndFill is fine here, because BeginFill(false) never turned drawing off.
  if (!fill) return;
  ShowTableColumns(*database, text);
  // Runs even when the session has no column records, leaving only the labels.
  EndFill();
}

void CColumnPage::ShowQueryFields(const std::vector<ado::FieldInfo>& fields) {
  BeginFill(true);
  for (const ado::FieldInfo& field : fields) {
    std::string type;
    GetSqlTypeName(type, field.type, nullptr);
    const std::string cells[5] = {type, std::to_string(field.definedSize),
                                  (field.attributes & ado::adFldMayBeNull) != 0 ? kYes : kNo,
                                  PropertyMark(field.isAutoIncrement), PropertyMark(field.isKeyColumn)};
    AddColumn(field.name, cells);
  }
  EndFill();
}

void CColumnPage::AddColumn(const std::string& name, const std::string cells[5]) {
  // Each new column goes after the last one, so columns keep the order of the records or fields.
  const int column = InsertColumn(GetColumnCount(), name, Qt::AlignLeft);
  for (int row = 0; row < 5; ++row) SetItemText(row, column, cells[row]);
}

bool CColumnPage::ShowTableColumns(CAdoDatabase& database, const char* table) {
  // The page owns the collection the session hands out.
  const std::unique_ptr<CColumnInfo> columns(database.GetColumnInfo(table));
  if (columns == nullptr) return false;
  for (int i = 0; i < columns->GetSize(); ++i) {
    const tagCOLUMNINFO* info = columns->GetInfo(i);
    std::string type;
    GetSqlTypeName(type, info->nType, nullptr);
    // The length shows only for char and wchar; an int column gets an empty cell. The IDENTITY row
    // is always kNo for table columns.
    const std::string cells[5] = {type, ShowsLength(type) ? std::to_string(info->nLength) : std::string(),
                                  info->bNullable ? kYes : kNo, kNo, info->bKey ? kYes : kNo};
    AddColumn(info->szName, cells);
  }
  return true;
}
