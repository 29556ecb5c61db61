#pragma once
// The upper right pane of the main window: the rows of the last SQL run in a
// CMarkListCtrl that covers the view, with a find bar under it (Ctrl+F in the
// grid, F3 and Shift+F3). Its context menu exports the rows to CSV or HTML
// from the grid's own storage, on a worker while the frame is busy. After
// start-up, connect, a change of database and disconnect it shows the single
// column "データなし". It starts the SQL execution worker (SqlExecThread.h),
// one run at a time, and collects the end of a run on its 100 ms timer. It
// stores its height in the settings when it is destroyed.
//
// UI thread only, except LastSelect and SetLastSelect.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QBasicTimer>
#include <QPointer>
#include <QWidget>

#include "app/browser/ExportDisplay.h"
#include "app/browser/TableExport.h"
#include "app/browser/TableExportJob.h"
#include "app/execution/MarkListCtrl.h"
#include "app/execution/MarkListModel.h"
#include "app/shell/WorkerThread.h"
#include "db/ado/Field.h"
#include "platform/docview/View.h"

class CLastSelect;
class CMarkListCtrl;
class CResultFindBar;
class QMenu;
struct SQLEXECTHREADPARAM;

class CResultView : public QWidget, public vantrel::docview::View {
  Q_OBJECT

 public:
  // Header of the one column of an empty result.
  static constexpr const char* kNoDataColumn = "データなし";
  static constexpr const char* kNotConnectedText = "コネクションが確立されていないためSQLを実行することができません。";
  static constexpr const char* kCompletedText = "SQLの実行が完了しました\r\n";
  static constexpr const char* kFatalErrorText = "致命的エラー";
  // Logged when a statement outlived its time-out and its server did not
  // answer the cancel either: the run is given up with its connection.
  static constexpr const char* kTimedOutText =
      "SQLの実行がタイムアウトしましたが、サーバーが応答しないため接続を切断しました。";
  // Logged when the user stopped a run.
  static constexpr const char* kStoppedText = "SQLの実行を中止しました。";
  // Logged when a stopped run's server did not answer the cancel either.
  static constexpr const char* kStopUnansweredText =
      "SQLの実行を中止しましたが、サーバーが応答しないため接続を切断しました。";
  // The context menu's export entries.
  static constexpr const char* kExportCsvText = "結果をCSV形式でエクスポート";
  static constexpr const char* kExportHtmlText = "結果をHTML形式でエクスポート";
  // How often the status bar's progress of a streaming run changes.
  static constexpr std::chrono::milliseconds kProgressInterval{250};

  // How long stopping a run waits for its worker before giving it up.
  static constexpr std::chrono::milliseconds kStopWait{1500};
  // A statement still waited on after this long is cancelled: the command
  // time-out (30 seconds) plus time for the driver to apply it itself.
  static constexpr std::chrono::milliseconds kStatementTimeLimit{35000};

  explicit CResultView(QWidget* parent = nullptr);
  // Stores the view's height as RESULT_HEIGHT; a run still held is stopped
  // and waited for first.
  ~CResultView() override;

  // Enables or disables the result list (the frame locks it while a worker runs).
  void EnableList(bool enable);

  // Starts a run of sql (null is the empty text) unless the session is not
  // connected (logged) or a run exists or has not been collected yet
  // (dropped without a message). Failures to start are logged. With
  // describeColumns the run's own result describes its fields to the frame
  // (HandOverResultFields).
  void StartSqlExecThread(const char* sql, bool describeColumns = false);
  // Ends a run in progress before the window or the session go away: the
  // worker is told to stop, the statement is cancelled, and the worker is
  // waited for while its calls to the UI thread keep running. A worker that
  // is not back within kStopWait is abandoned with the session it uses (the
  // caller then needs a new session). True when no run is left behind:
  // none ran, or it ended; false when it was abandoned. The deadline
  // replaces kStopWait where more workers share one wait.
  bool StopSqlExecThread() { return StopSqlExecThread(CWorkerThread::Clock::now() + kStopWait); }
  bool StopSqlExecThread(CWorkerThread::Clock::time_point deadline);
  // The user's stop: cancels the running statement through the session and
  // ends the run; the rows read so far stay. A server that does not answer
  // the cancel within kStopWait is given up with its session. Nothing
  // happens when no run is in progress.
  void CancelSqlRun();
  // True while a worker runs a statement or reads its rows and no stop was
  // asked for: what the stop command is enabled by.
  bool IsRunInProgress() const;
  // True from the start of a run (or a requested re-run) until the timer has
  // collected its end.
  bool IsExecThreadHeld() const { return m_hExecThread.IsHeld() || m_rerunPending; }
  // Shortens the statement time limit (kStatementTimeLimit), for tests.
  void SetStatementTimeLimit(std::chrono::milliseconds limit) { m_statementTimeLimit = limit; }

  // The text of the last query that was read to its end; empty at start.
  // Any thread.
  std::string LastSelect() const;
  void SetLastSelect(const std::string& sql);

  CMarkListCtrl* List() const { return m_wndList; }
  CResultFindBar* FindBar() const { return m_findBar; }

  // ---- export of the rows shown ------------------------------------------

  // The grid's context menu: the two export entries, enabled while
  // CanExportResult.
  std::unique_ptr<QMenu> CreateContextMenu();
  // True when the grid holds a result (not "データなし") and neither a run
  // (until collected), an export nor another worker is under way.
  bool CanExportResult() const;
  // Asks for the file and starts writing the grid's rows to it: every row,
  // or only the selected ones when more than one is selected. The frame is
  // busy until it ends; the stop command and Escape end it, leaving the
  // target as it was. Nothing happens while CanExportResult is false.
  void ExportResult(ExportFormat format);
  bool IsExportRunning() const { return m_export.IsRunning(); }
  bool CanStopExport() const { return m_export.IsRunning() && !m_export.IsStopping(); }
  // The user's stop of the export.
  void StopExport();
  // Stops an export in progress and waits for its worker, which reads the
  // grid; nothing is logged. Called before the rows go away.
  void EndExport();

  void OnInitialUpdate() override;
  void OnUpdate(vantrel::docview::View* sender, int hint, const std::string* object) override;

  // ---- steps of a run, called by the worker through SendToUi -------------

  // The wait cursor and an empty list without columns. Drawing stays on, so
  // rows show batch by batch as they arrive.
  void BeginRunDisplay();
  // One column per name, in order, left-aligned; types are the fields' data
  // types, in the same order, which the export reads booleans by.
  void ShowResultColumns(const std::vector<std::string>& names, const std::vector<int>& types = {});
  // Hands the descriptions of the result's fields, in field order, to the
  // frame for the column page.
  void HandOverResultFields(std::vector<ado::FieldInfo>&& fields);
  // Appends finished rows (texts and marks) after the last row.
  void AppendResultRows(CMarkListModel::Batch&& batch);
  // Drawing back on, the whole view repainted, the wait cursor gone. Safe to
  // call without a BeginRunDisplay.
  void EndRunDisplay();

 protected:
  void timerEvent(QTimerEvent* event) override;
  // Escape in the list stops a run in progress, or else a search.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Empties the list and shows the one column "データなし".
  void ShowNoData();
  // Empties the list: every row, then every column.
  void ClearList();
  // ID_TIMER_RESULT: frees the worker and its parameter block once it has
  // ended, starts a requested re-run once the session is free, and ends a
  // statement that outlives its time limit.
  void OnTimer();
  // Cancels the run's statement from another thread until the worker ends
  // (a cancel may itself wait on the server).
  void CancelRunInBackground();
  // Waits until the background cancel has stopped (or the deadline has
  // passed): the session is not used by it any more after that.
  void WaitForCancel(CWorkerThread::Clock::time_point deadline);
  // Cancel a statement past its time limit; give it up when that does not
  // help, nor the user's stop.
  void WatchStatementTime();
  // The rows read so far and the time taken, in the status bar.
  void ShowProgress();
  // Forgets the worker, which keeps its session, and ends the run's display
  // and event on its behalf.
  void AbandonRun();
  // Copy of the selection: a small one at once; a large one on a worker
  // when no run is in progress (nothing but a new run or a clear, which stop
  // it first, changes the rows then), else a slice at a time between the
  // window's events, as rows may still come in. The text goes to the
  // clipboard once complete. A change of rows or columns while it is built
  // drops it.
  void StartCopy();
  void ContinueCopy(std::chrono::milliseconds slice = std::chrono::milliseconds(8));
  // Puts a finished copy's text on the clipboard.
  void PlaceCopy(CMarkListCtrl::CopyJob& job);
  void CancelCopy();
  void InstallCommands();
  void InstallFindKeys();
  bool CanRefresh() const;
  void OnContextMenu(const QPoint& point);
  void OnExportEnd(const CTableExportJob::Outcome& outcome, const std::string& path);
  // Takes the export's progress off the status bar and gives the focus back.
  void EndExportDisplay();

  CMarkListCtrl* m_wndList = nullptr;
  CResultFindBar* m_findBar = nullptr;
  // The result's field types, by column; empty while the grid holds none.
  std::vector<int> m_columnTypes;
  bool m_hasResult = false;
  CTableExportJob m_export;
  ExportDisplay m_exportDisplay;
  CWorkerThread m_hExecThread;
  std::shared_ptr<SQLEXECTHREADPARAM> m_pExecParam;
  std::shared_ptr<CLastSelect> m_strLastSelect;
  QBasicTimer m_resultTimer;
  QBasicTimer m_copyTimer;
  std::unique_ptr<CMarkListCtrl::CopyJob> m_copyJob;
  // The copy's worker, and its stop, which it looks at between slices.
  std::thread m_copyThread;
  std::shared_ptr<std::atomic<bool>> m_copyStop;
  bool m_waitCursor = false;
  // A refresh asked for a re-run of the remembered query; it starts once no
  // worker uses the session (the database-list worker starts right after).
  bool m_rerunPending = false;
  std::chrono::milliseconds m_statementTimeLimit = kStatementTimeLimit;
  // When the statement of the current run was cancelled for its time limit.
  std::chrono::steady_clock::time_point m_timeLimitCancel{};
  // When the user stopped the current run.
  std::chrono::steady_clock::time_point m_userCancel{};
  // When the progress was last shown.
  std::chrono::steady_clock::time_point m_lastProgress{};
  // Set once the background cancel of the current run has stopped.
  std::shared_ptr<const std::atomic<bool>> m_cancelStopped;
};
