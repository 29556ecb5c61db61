#pragma once
// The backup dialog: the file the current database is backed up to, and the
// database's name (read-only). OK takes the fields as they are. UI thread only.

#include <string>

#include <QDialog>

class QLineEdit;

class CBackupDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDC_BROWSE = 1013;
  static constexpr int IDC_DATABASE_NAME = 1014;
  static constexpr int IDC_BACKUP_PATH = 1015;

  // database: the name shown, set before the dialog opens.
  CBackupDlg(QWidget* parent, std::string database);

  std::string BackupPath() const { return m_strBackupPath; }
  std::string DatabaseName() const { return m_strDatabaseName; }
  QWidget* Control(int id) const;

  void accept() override;

 private:
  void UpdateData(bool readControls);
  void OnBrowse();

  std::string m_strGivenDatabase;
  std::string m_strBackupPath;
  std::string m_strDatabaseName;
  QLineEdit* m_pathEdit;
  QLineEdit* m_nameEdit;
};
