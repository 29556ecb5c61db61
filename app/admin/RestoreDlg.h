#pragma once
// The restore dialog: the backup file, the database to create or replace and
// the folder that receives its files. OK needs the file and the name; the
// folder may stay empty. UI thread only.

#include <string>

#include <QDialog>

class QLineEdit;

class CRestoreDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDC_BROWSE_FILE = 1013;
  static constexpr int IDC_DATABASE_NAME = 1014;
  static constexpr int IDC_BACKUP_FILE = 1015;
  static constexpr int IDC_BROWSE_FOLDER = 1016;
  static constexpr int IDC_RESTORE_FOLDER = 1048;

  explicit CRestoreDlg(QWidget* parent);

  std::string BackupFile() const { return m_strBackupFile; }
  std::string DatabaseName() const { return m_strDatabaseName; }
  std::string RestoreFolder() const { return m_strRestoreFolder; }
  QWidget* Control(int id) const;

  void accept() override;

 private:
  void UpdateData(bool readControls);
  void OnBrowseFile();
  void OnBrowseFolder();

  std::string m_strBackupFile;
  std::string m_strDatabaseName;
  std::string m_strRestoreFolder;
  QLineEdit* m_fileEdit;
  QLineEdit* m_nameEdit;
  QLineEdit* m_folderEdit;
};
