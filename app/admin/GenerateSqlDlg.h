#pragma once
// The generator's options dialog: the tables and procedures to reproduce,
// each list with check boxes, and three options. OK leaves only the checked
// names in the arrays. UI thread only.

#include <string>
#include <vector>

#include <QDialog>

class CCheckListCtrl;
class QCheckBox;
class QPushButton;

class CGenerateSqlDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDC_TABLE_LIST = 1018;
  static constexpr int IDC_IGNORE_IDENTITY = 1042;
  static constexpr int IDC_ALL_NULLABLE = 1043;
  static constexpr int IDC_OUTPUT_PROCEDURES = 1045;
  static constexpr int IDC_PROCEDURE_LIST = 1047;

  explicit CGenerateSqlDlg(QWidget* parent);

  // Filled before exec: every table and every procedure on offer.
  std::vector<std::string> m_arrTableNames;
  std::vector<std::string> m_arrProcedureNames;
  bool m_bIgnoreIdentity = false;
  bool m_bAllNullable = false;
  bool m_bOutputProcedures = false;

  int exec() override;
  void accept() override;

  QWidget* Control(int id) const;
  CCheckListCtrl* TableList() const { return m_tableList; }
  CCheckListCtrl* ProcedureList() const { return m_procedureList; }

 private:
  void OnInitDialog();
  void UpdateData(bool readControls);
  void OnOutputProcedures();
  // Space in a list: every selected row takes the opposite of the anchor
  // row's check state.
  void OnListKeyDown(CCheckListCtrl* list, int key, bool* handled);

  CCheckListCtrl* m_tableList;
  CCheckListCtrl* m_procedureList;
  QCheckBox* m_ignoreIdentity;
  QCheckBox* m_allNullable;
  QCheckBox* m_outputProcedures;
  QPushButton* m_ok;
};
