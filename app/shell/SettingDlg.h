#pragma once
// The settings dialog "設定" (command 32795): a tab control with the basic
// page. OK writes the page's switches into the settings record and the whole
// record to the settings file at once; Cancel changes nothing. Shown modally;
// UI thread only.

#include <QDialog>

class CHwndTabCtrl;
class CSettingBasicPage;
class CTolvaneApp;
class QPushButton;

class CSettingDlg : public QDialog {
  Q_OBJECT

 public:
  // Dialog template number.
  static constexpr int IDD = 142;
  // Control ids.
  static constexpr int IDC_TAB = 1019;
  static constexpr int IDC_OK = 1;
  static constexpr int IDC_CANCEL = 2;

  CSettingDlg(CTolvaneApp& app, QWidget* parent = nullptr);
  ~CSettingDlg() override;

  CHwndTabCtrl* TabCtrl() const { return m_tabCtrl; }
  CSettingBasicPage* BasicPage() const { return m_basicPage; }
  // The tab control, OK or Cancel by id, or null.
  QWidget* Control(int id) const;

 public slots:
  void accept() override;

 private:
  CTolvaneApp& m_app;
  CHwndTabCtrl* m_tabCtrl = nullptr;
  CSettingBasicPage* m_basicPage = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
};
