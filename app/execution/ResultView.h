#pragma once
// The upper right pane of the main window: the rows of the last SQL run in a
// CMarkListCtrl that covers the whole view. After start-up, connect, a change
// of database and disconnect it shows the single column "データなし". It stores
// its height in the settings when it is destroyed. UI thread only.

#include <QWidget>

#include "platform/docview/View.h"

class CMarkListCtrl;

class CResultView : public QWidget, public vantrel::docview::View {
  Q_OBJECT

 public:
  // Header of the one column of an empty result.
  static constexpr const char* kNoDataColumn = "データなし";

  explicit CResultView(QWidget* parent = nullptr);
  // Stores the view's height as RESULT_HEIGHT.
  ~CResultView() override;

  // Enables or disables the result list (the frame locks it while a worker runs).
  void EnableList(bool enable);
  // Ends a run in progress before the window and the session go away: the
  // statement is cancelled and the worker waited for. Returns at once when
  // nothing runs.
  void StopSqlExecThread();

  CMarkListCtrl* List() const { return m_wndList; }

  void OnInitialUpdate() override;
  void OnUpdate(vantrel::docview::View* sender, int hint, const std::string* object) override;

 private:
  // Empties the list and shows the one column "データなし".
  void ShowNoData();

  CMarkListCtrl* m_wndList = nullptr;
};
