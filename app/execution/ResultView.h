#pragma once
// The upper right pane of the main window: the rows of the last SQL run in a
// CMarkListCtrl that covers the whole view. After start-up, connect, a change
// of database and disconnect it shows the single column "データなし". It starts
// the SQL execution worker (SqlExecThread.h), one run at a time, and collects
// the end of a run on its 100 ms timer. It stores its height in the settings
// when it is destroyed.
//
// UI thread only, except LastSelect and SetLastSelect.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QBasicTimer>
#include <QWidget>

#include "app/execution/MarkListModel.h"
#include "app/shell/WorkerThread.h"
#include "platform/docview/View.h"

class CMarkListCtrl;
struct SQLEXECTHREADPARAM;

class CResultView : public QWidget, public vantrel::docview::View {
  Q_OBJECT

 public:
  // Header of the one column of an empty result.
  static constexpr const char* kNoDataColumn = "データなし";
  static constexpr const char* kNotConnectedText = "コネクションが確立されていないためSQLを実行することができません。";
  static constexpr const char* kCompletedText = "SQLの実行が完了しました\r\n";
  static constexpr const char* kFatalErrorText = "致命的エラー";

  explicit CResultView(QWidget* parent = nullptr);
  // Stores the view's height as RESULT_HEIGHT; a run still held is stopped
  // and waited for first.
  ~CResultView() override;

  // Enables or disables the result list (the frame locks it while a worker runs).
  void EnableList(bool enable);

  // Starts a run of sql (null is the empty text) unless the session is not
  // connected (logged) or a run exists or has not been collected yet
  // (dropped without a message). Failures to start are logged.
  void StartSqlExecThread(const char* sql);
  // Ends a run in progress before the window and the session go away: the
  // worker is told to stop, the statement is cancelled, and the worker is
  // waited for while its calls to the UI thread keep running. Returns at once
  // when nothing runs.
  void StopSqlExecThread();
  // True from the start of a run until the timer has collected its end.
  bool IsExecThreadHeld() const { return m_hExecThread.IsHeld(); }

  // The text of the last query that was read to its end; empty at start.
  // Any thread.
  std::string LastSelect() const;
  void SetLastSelect(const std::string& sql);

  CMarkListCtrl* List() const { return m_wndList; }

  void OnInitialUpdate() override;
  void OnUpdate(vantrel::docview::View* sender, int hint, const std::string* object) override;

  // ---- steps of a run, called by the worker through SendToUi -------------

  // The wait cursor, drawing off, and an empty list without columns.
  void BeginRunDisplay();
  // One column per name, in order, left-aligned.
  void ShowResultColumns(const std::vector<std::string>& names);
  // Appends finished rows (texts and marks) after the last row.
  void AppendResultRows(CMarkListModel::Batch&& batch);
  // Drawing back on, the whole view repainted, the wait cursor gone. Safe to
  // call without a BeginRunDisplay.
  void EndRunDisplay();

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  // Empties the list and shows the one column "データなし".
  void ShowNoData();
  // Empties the list: every row, then every column.
  void ClearList();
  // ID_TIMER_RESULT: frees the worker and its parameter block once it has ended.
  void OnTimer();
  void InstallCommands();
  bool CanRefresh() const;

  CMarkListCtrl* m_wndList = nullptr;
  CWorkerThread m_hExecThread;
  std::unique_ptr<SQLEXECTHREADPARAM> m_pExecParam;
  mutable std::mutex m_lastSelectMutex;
  std::string m_strLastSelect;
  QBasicTimer m_resultTimer;
  bool m_waitCursor = false;
};
