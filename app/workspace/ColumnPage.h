#pragma once
// The column page "カラム" of the property tab, transposed: its rows are five
// properties ("型", "長さ", "NULL許可", "IDENTITY", "キー"), its first column
// holds their labels, and every further column stands for one column of a
// table or one field of a query's result, headed by its name. UI thread only.

#include <string>
#include <vector>

#include "app/workspace/PropertyList.h"
#include "db/ado/Field.h"

class CAdoDatabase;

class CColumnPage : public CPropertyList {
  Q_OBJECT

 public:
  // Marks for yes and no.
  static constexpr const char* kYes = "○";
  static constexpr const char* kNo = "－";
  // Row labels, top to bottom.
  static constexpr const char* kRowLabels[] = {"型", "長さ", "NULL許可", "IDENTITY", "キー"};

  explicit CColumnPage(QWidget* parent = nullptr);
  ~CColumnPage() override;

  // Empties the page; a null text or session stops there. Otherwise the
  // five labels, then one column per column of the table named text, when
  // the session has such a table. Never runs a statement.
  void ShowColumnInfo(CAdoDatabase* database, const char* text);
  // Empties the page, then the five labels and one column per field of a
  // run's result, in order, described as the run's record set gave them.
  void ShowQueryFields(const std::vector<ado::FieldInfo>& fields);

 private:
  // Empties the page and, with labels, shows the five labels, drawing held.
  void BeginFill(bool labels);
  void EndFill();
  // Appends a list column headed name and fills its five cells.
  void AddColumn(const std::string& name, const std::string cells[5]);
  // Fills from the table's column records; false when the session has none.
  bool ShowTableColumns(CAdoDatabase& database, const char* table);
};
