#pragma once
// The SQL history dialog "SQL実行履歴": lists the texts run so far, numbered
// from 0, oldest first. "コピー" puts the selected text on the clipboard and
// closes; "閉じる" closes. Run modally by the main frame. UI thread only.

#include <string>
#include <vector>

#include <QDialog>

class CMarkListCtrl;
class QPushButton;

class CSqlHistoryDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int IDD = 149;

  // Control ids.
  static constexpr int IDC_OK = 1;
  static constexpr int IDC_CANCEL = 2;
  static constexpr int IDC_HISTORY_LIST = 1039;

  // history is copied; the dialog lists it when first shown.
  CSqlHistoryDlg(QWidget* parent, const std::vector<std::string>& history);

  CMarkListCtrl* List() const { return m_list; }
  // The control with the given id; null for an unknown id.
  QWidget* Control(int id) const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnInitDialog();
  void OnCopy();

  std::vector<std::string> m_history;
  bool m_started = false;

  CMarkListCtrl* m_list = nullptr;
  QPushButton* m_copyButton = nullptr;
  QPushButton* m_closeButton = nullptr;
};
