#pragma once
// The basic page "基本設定" of the settings dialog: two check boxes for the
// switches of the settings record. It takes their values from the record
// when it is made and hands them back on request; writing them into the
// record is the dialog's part. UI thread only.

#include <QWidget>

class QCheckBox;
class CSettings;

class CSettingBasicPage : public QWidget {
  Q_OBJECT

 public:
  // Dialog template number of the page.
  static constexpr int IDD = 143;
  // Check box ids.
  static constexpr int IDC_LOGTAB_ACTIVE = 1023;
  static constexpr int IDC_INCREMENTAL_SEARCH = 1024;

  CSettingBasicPage(const CSettings& settings, QWidget* parent = nullptr);
  ~CSettingBasicPage() override;

  // The check box of an id above, or null.
  QCheckBox* Control(int id) const;

  // The values the check boxes showed when ReadControls last ran (at first,
  // the record's): 1 checked, 0 not.
  int m_nLogTabActive = 0;
  int m_nIncrementalSearch = 0;
  // Reads the check boxes into the two values.
  void ReadControls();

 private:
  QCheckBox* m_logTabActive = nullptr;
  QCheckBox* m_incrementalSearch = nullptr;
};
