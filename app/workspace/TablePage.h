#pragma once
// The table page "テーブル" of the property tab: owner, name and kind of the
// table picked in the object tree, one property per row. UI thread only.

#include "app/workspace/PropertyList.h"

class CAdoDatabase;

class CTablePage : public CPropertyList {
  Q_OBJECT

 public:
  explicit CTablePage(QWidget* parent = nullptr);
  ~CTablePage() override;

  // Empties the page, then, for a table the session's last table list
  // knows, shows "オーナー", "テーブル名" and "種別". A null name or session
  // only empties it. Reads only the session's table records, never the
  // connection.
  void ShowTableInfo(CAdoDatabase* database, const char* name);

  // The kind's text: "テーブル", "システムテーブル", "ビュー", else "不明".
  static const char* KindText(int kind);
};
