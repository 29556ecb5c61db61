#pragma once
// The version dialog: caption "Tolvaneのﾊﾞｰｼﾞｮﾝ情報", the program's icon, the
// version text and an OK button. Shown modally by the version-information
// command. UI thread only.

#include <QDialog>

class QLabel;
class QPushButton;

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  // Dialog template number of the version dialog.
  static constexpr int IDD = 100;

  explicit CAboutDlg(QWidget* parent = nullptr);

  QLabel* IconLabel() const { return m_icon; }
  QLabel* VersionLabel() const { return m_version; }
  QPushButton* OkButton() const { return m_ok; }

 private:
  QLabel* m_icon = nullptr;
  QLabel* m_version = nullptr;
  QPushButton* m_ok = nullptr;
};
