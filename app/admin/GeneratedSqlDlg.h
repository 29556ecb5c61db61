#pragma once
// Shows the generated script in an editable SQL editor and saves it. A large
// script is filled in slices between events, so the window keeps answering;
// Save waits for the whole text. UI thread only.

#include <string>

#include <QDialog>

class CSqlEditCtrl;
class QPushButton;

class CGeneratedSqlDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDC_SQL_EDIT = 1041;
  static constexpr int IDC_SAVE = 1044;
  // Bytes of the script inserted per slice of filling.
  static constexpr std::size_t kFillSlice = 16 * 1024;

  CGeneratedSqlDlg(QWidget* parent, std::string sql);
  ~CGeneratedSqlDlg() override;

  CSqlEditCtrl* Editor() const { return m_edit; }
  QWidget* Control(int id) const;
  // True once the whole script is in the editor.
  bool IsFilled() const { return m_filled >= m_sql.size(); }

  // Button 1044: asks for a file and writes the editor's text. True when saved.
  bool OnSave();

 signals:
  void Filled();

 private:
  void FillSlice();

  std::string m_sql;
  std::size_t m_filled = 0;
  CSqlEditCtrl* m_edit;
  QPushButton* m_save;
};
