#pragma once
// The database eraser: a list of databases with check boxes; OK hands back
// the checked names. The system databases are never offered. UI thread only.

#include <string>
#include <vector>

#include <QDialog>

class CAdoDatabase;
class CCheckListCtrl;

class CDatabaseEraserDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDC_LIST = 1010;

  // names: the names to offer; when empty, the session's database list is
  // asked for. The session must outlive the dialog.
  CDatabaseEraserDlg(QWidget* parent, CAdoDatabase* database, std::vector<std::string> names);

  // After OK: the checked names, in list order.
  const std::vector<std::string>& DatabaseNames() const { return m_arrDatabaseNames; }
  CCheckListCtrl* List() const { return m_list; }

  void accept() override;

 private:
  void OnInitDialog();

  CAdoDatabase* m_database;
  std::vector<std::string> m_arrDatabaseNames;
  CCheckListCtrl* m_list;
};
