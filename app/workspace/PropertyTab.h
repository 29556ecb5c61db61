#pragma once
// The property tab "プロパティ" of the SQL workspace: a tab control with the
// table page "テーブル", the column page "カラム" and the procedure page
// "ストアドプロシージャ", a read-only editor with line numbers. The fills do
// nothing once a page is gone. UI thread only.

#include <string>
#include <vector>

#include <QPointer>

#include "app/workspace/ColumnPage.h"
#include "app/workspace/SqlEditCtrl.h"
#include "app/workspace/TablePage.h"
#include "controls/WndTabCtrl.h"

class CAdoDatabase;

class CPropertyTab : public CWndTabCtrl {
  Q_OBJECT

 public:
  // Page indexes.
  static constexpr int kTablePage = 0;
  static constexpr int kColumnPage = 1;
  static constexpr int kProcedurePage = 2;

  explicit CPropertyTab(QWidget* parent = nullptr);
  ~CPropertyTab() override;

  CTablePage* TablePage() const { return m_tablePage; }
  CColumnPage* ColumnPage() const { return m_columnPage; }
  CSqlEditCtrl* ProcEdit() const { return m_procEdit; }

  // See CTablePage::ShowTableInfo and CColumnPage::ShowColumnInfo.
  void ShowTableInfo(CAdoDatabase* database, const char* name);
  void ShowColumnInfo(CAdoDatabase* database, const char* text);
  // See CColumnPage::ShowQueryFields.
  void ShowQueryFields(const std::vector<ado::FieldInfo>& fields);
  // Replaces the procedure page's text (not undoable), puts the caret at the
  // start and brings the page to the front.
  void ShowProcedure(const std::string& text);
  // Deletes the three pages and their tabs.
  void DeletePages();

 private:
  QPointer<CTablePage> m_tablePage;
  QPointer<CColumnPage> m_columnPage;
  QPointer<CSqlEditCtrl> m_procEdit;
};
