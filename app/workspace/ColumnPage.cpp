#include "app/workspace/ColumnPage.h"

#include <memory>

#include "app/workspace/SqlTypeName.h"
#include "db/AdoDatabase.h"
#include "db/ColumnInfo.h"
#include "db/ado/Field.h"
#include "db/ado/Recordset.h"

namespace {

// Column type codes of a catalog whose length the page shows.
bool ShowsLength(const std::string& typeName) { return typeName == "char" || typeName == "wchar"; }

// "○" when the field has the provider property name and it is the boolean true.
const char* PropertyMark(const ado::Field& field, const char* name) {
  ado::Variant value;
  if (!field.GetProperty(name, value)) return CColumnPage::kNo;
  return value.Kind() == ado::VariantKind::Bool && value.AsBool() ? CColumnPage::kYes : CColumnPage::kNo;
}

}  // namespace

CColumnPage::CColumnPage(QWidget* parent) : CPropertyList(parent) {}

CColumnPage::~CColumnPage() = default;

void CColumnPage::ShowColumnInfo(CAdoDatabase* database, const char* text) {
  DeleteAllItems();
  while (GetColumnCount() > 1) DeleteColumn(GetColumnCount() - 1);
  if (text == nullptr || database == nullptr) return;

  setUpdatesEnabled(false);
  for (const char* label : kRowLabels) InsertItem(GetItemCount(), label);
  if (!ShowTableColumns(*database, text)) ShowQueryFields(*database, text);
  AutoFitColumns();
  setUpdatesEnabled(true);
  viewport()->update();
}

void CColumnPage::AddColumn(const std::string& name, const std::string cells[5]) {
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
    const std::string cells[5] = {type, ShowsLength(type) ? std::to_string(info->nLength) : std::string(),
                                  info->bNullable ? kYes : kNo, kNo, info->bKey ? kYes : kNo};
    AddColumn(info->szName, cells);
  }
  return true;
}

void CColumnPage::ShowQueryFields(CAdoDatabase& database, const char* sql) {
  if (database.CheckCommandType(sql) != 1) return;
  const RecordsetPtr records = database.ExecSQL(sql);
  if (records == nullptr) return;
  for (long i = 0; i < records->FieldCount(); ++i) {
    const ado::Field field = records->GetField(i);
    std::string type;
    GetSqlTypeName(type, field.Type(), nullptr);
    const std::string cells[5] = {type, std::to_string(field.DefinedSize()),
                                  (field.Attributes() & ado::adFldMayBeNull) != 0 ? kYes : kNo,
                                  PropertyMark(field, "ISAUTOINCREMENT"), PropertyMark(field, "KEYCOLUMN")};
    AddColumn(field.Name(), cells);
  }
  records->Close();
}
