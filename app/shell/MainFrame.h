#pragma once
// The main window: it owns the program's one database session, lays out the
// object tree (left), the result view (upper right) and the SQL workspace
// (lower right), carries the tool bar, the database selector bar and the
// status bar, and is the hub every part of the program reports through — the
// log (AddLog), the status texts, the SQL history and the worker threads'
// messages. It decides which commands are available and locks the panes while
// a database-list or generator worker uses the session.
//
// UI thread only, except SendLogText and the Post... functions that workers call.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>

#include "app/shell/CommandAvailability.h"
#include "app/shell/WorkerThread.h"
#include "platform/docview/CommandTarget.h"

class CAdoDatabase;
class CDbSelectBar;
class CFuncTabView;
class CResultView;
class CTolvaneApp;
class CTolvaneDoc;
class CTolvaneView;
class QLabel;
class QSplitter;
class QToolBar;

namespace vantrel::docview {
class CommandRouter;
class View;
}
namespace ado {
struct FieldInfo;
}

class CMainFrame;
struct GENERATESQLPARAM;

// The database-list worker's record: what the worker may read. Shared by the
// frame and the worker, so that a worker the frame gives up on still owns it.
struct DBLISTTHREADPARAM {
  // Reached only inside calls sent to the UI thread.
  CMainFrame* frame = nullptr;
  CTolvaneDoc* document = nullptr;
  // The session and the selection mode at the worker's start.
  std::shared_ptr<CAdoDatabase> database;
  bool selectMode = false;
  // Set when the window goes away: the worker stops at its next step.
  std::atomic<bool> stop{false};
  // Expires with the frame: the end message is dropped then.
  std::weak_ptr<int> frameAlive;
};

// Data kind of a data-copy message that carries a log line.
inline constexpr unsigned long kCopyDataLogText = 4;

// Hands a log line from a worker thread to the frame and returns once the
// frame has logged it. On the UI thread the line is logged at once.
void SendLogText(CMainFrame* frame, const char* text);

class CMainFrame : public QMainWindow, public vantrel::docview::CommandTarget {
  Q_OBJECT

 public:
  // Program title shown after the document title in the caption.
  static constexpr const char* kProgramTitle = "Vantrel";
  // Indicator text that sizes the search pane.
  static constexpr const char* kSearchPaneSizeText = "Search : ABCDEFGHIJKLMNOPQRSTUVWXYZ";

  explicit CMainFrame(CTolvaneApp& app);
  ~CMainFrame() override;

  // Window creation: panes, bars, the session, the saved window rectangle, the
  // 100 ms timer and the SQL history. False when a bar could not be created.
  bool Create();

  // ---- operations the rest of the program calls -------------------------

  // Appends one line to the log (every view but the result view gets
  // HINT_LOG) and shows it in the status bar's message pane.
  void AddLog(const char* text);
  // Logs the numbered text (see StringResources.h).
  void AddLog(unsigned stringId);
  // Sets the message pane; an empty text clears it.
  void SetStatusMessage(const char* text);
  // Sets the search pane to "Search : text", or empties it for an empty text.
  void SetSearchText(const char* text);
  // The frame's session; never null. A worker keeps it with SharedDatabase.
  CAdoDatabase* GetDatabase() const { return m_database.get(); }
  std::shared_ptr<CAdoDatabase> SharedDatabase() const { return m_database; }
  // Ends an SQL run in progress before the UI thread uses or replaces the
  // session. A run whose server does not answer within a short wait is
  // given up with its session (see OnSqlRunAbandoned); false then.
  bool EndSqlRun();
  // A run was given up with the session it used: the frame takes a new,
  // unconnected session and goes to the disconnected state, logging reason.
  // sender, when given, is left out of the disconnect hint (the result view
  // keeps the rows of a run the user stopped).
  void OnSqlRunAbandoned(const char* reason, vantrel::docview::View* sender = nullptr);
  // Logged when a statement found the connection gone.
  static constexpr const char* kConnectionLostText = "サーバーとの接続が切れました。再接続してください。";
  // When the session's connection is gone (IsConnectionLost), no worker uses
  // the session and no dialog is open: logs it and disconnects as the disconnect command
  // does, so that the same login connects again; true then. Otherwise
  // nothing happens.
  bool OnConnectionLost();
  // The fields of the result the user's run shows, for the workspace's
  // column page.
  void ShowQueryFields(const std::vector<ado::FieldInfo>& fields);
  // Records one executed SQL text in the history; false when that failed.
  bool AddHistory(const char* sql);
  const std::vector<std::string>& History() const { return m_arrHistory; }

  // ---- connection (connect, disconnect, database selection) --------------

  // Runs the login dialog and connects. True when connected, also when
  // already connected to the same server, user and database.
  bool ConnectDatabase();
  void OnFileConnect();
  void OnFileDisconnect();
  void OnDbSelect();
  void OnDbMaster();
  void OnDbRefresh();
  // Starts the database-list worker unless one exists.
  void StartDbListThread();
  // The worker; returns 0.
  static int DbListThreadProc(DBLISTTHREADPARAM* param);
  bool IsDbSelectMode() const { return m_bDbSelectMode; }

  // ---- messages from workers (UI thread) --------------------------------

  // A data-copy message: kind 4 carries a zero-terminated log line; other
  // kinds are ignored.
  void OnCopyData(unsigned long dataKind, const void* data, std::size_t size);
  // WM_THREAD_MESSAGE: non-zero wParam logs the text, zero shows it as status.
  void OnThreadMessage(std::intptr_t wParam, const char* text);
  // WM_GENERATE_END and WM_DBLIST_END.
  void OnGenerateEnd();
  void OnDbListEnd();
  // Posts WM_DBLIST_END / WM_GENERATE_END from a worker: handled later on the
  // UI thread, and dropped when the frame is gone by then.
  static void PostDbListEnd(const DBLISTTHREADPARAM& param);
  void PostGenerateEnd();

  // ---- state ------------------------------------------------------------

  // True while a database-list worker record or a generator worker is held.
  bool IsBusy() const;
  CommandAvailabilityInput AvailabilityInput() const;
  // Whether the session counts as SQL Server: SQL Server, or ODBC to a
  // Microsoft back end.
  bool IsSqlServerLike() const;

  CTolvaneApp& App() const { return m_app; }
  CTolvaneDoc* GetDocument() const { return m_document; }
  vantrel::docview::CommandRouter* Router() const { return m_router; }
  CTolvaneView* TreeView() const { return m_treeView; }
  CResultView* ResultView() const { return m_resultView; }
  CFuncTabView* FuncTabView() const { return m_funcTabView; }
  CDbSelectBar* DbSelectBar() const { return m_dbSelectBar; }
  QToolBar* ToolBar() const { return m_toolBar; }
  QToolBar* SelectorToolBar() const { return m_selectorBar; }
  QLabel* SearchPane() const { return m_searchPane; }
  QSplitter* OuterSplitter() const { return m_outerSplitter; }
  QSplitter* InnerSplitter() const { return m_innerSplitter; }
  std::string StatusMessage() const;
  std::string SearchText() const;

  // The frame that window belongs to, or null.
  static CMainFrame* FromWidget(const QWidget* widget);

  // ---- administration (app/admin) ----------------------------------------

  void OnBackupDatabase();
  void OnRestoreDatabase();
  void OnDropDatabase();
  void OnGenerateSql();
  // The generator worker; returns 0.
  static int GenerateSqlThreadProc(GENERATESQLPARAM* param);
  // Asks a running generator to stop at its next step.
  void StopGenerator();
  // Shows the generated SQL in its dialog (the generator's end).
  void ShowGeneratedSql();
  // Runs one administration statement on a worker while the window keeps
  // painting; the busy state keeps every other use of the session away until
  // it ends. before and after run on the worker around the statement (file
  // copies that may be large); after runs also when the window went away.
  // Gives the session's error text (empty on success). false when the window
  // went away meanwhile: the caller then stops at once.
  bool RunServerStatement(const std::string& sql, std::string& error, std::function<void()> before = {},
                          std::function<void()> after = {});
  bool IsServerStatementRunning() const { return m_serverStatementThread.IsHeld(); }

  // Workers of the reproduction generator, and what it produced.
  CWorkerThread& GenerateThread() { return m_generateThread; }
  // Generator options.
  bool m_bIgnoreIdentity = false;
  bool m_bAllNullable = false;
  bool m_bOutputProcedures = false;
  std::vector<std::string> m_arrGenerateTables;
  std::vector<std::string> m_arrGenerateProcedures;
  std::string m_strGeneratedSql;
  // Shows the generated SQL when the generator ends; set by the generator's module.
  std::function<void(CMainFrame&)> m_showGeneratedSql;

  // Set while the window is being destroyed: workers stop at their next step.
  bool IsStopping() const { return m_stopping.load(); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void CreatePanes();
  bool CreateBars();
  void CreateCommands();
  void CreateMenus();
  void CreateStatusBar();
  void InstallHandlers();
  // Window destruction: stores the window rectangle, stops the workers and
  // closes the session. Runs once.
  void OnDestroy();
  void OnHelp();
  void OnNextPane(int step);
  void OnIdleUpdate();
  // Switches the session to database name (Select and Master).
  void ChangeDatabase(const std::string& name);
  // Releases the database-list worker and its record.
  void ReleaseDbListThread();
  // Replaces the session with a new, unconnected one; the old one stays
  // with the workers that hold it.
  void RenewSession();
  void UpdateCaption();
  // Gives the panes their saved sizes; the client area is known only once
  // the window is laid out for its first showing.
  void ApplyPaneSizes();

  CTolvaneApp& m_app;
  CTolvaneDoc* m_document = nullptr;
  vantrel::docview::CommandRouter* m_router = nullptr;
  std::shared_ptr<CAdoDatabase> m_database;
  std::vector<std::string> m_arrHistory;

  QSplitter* m_outerSplitter = nullptr;
  QSplitter* m_innerSplitter = nullptr;
  CTolvaneView* m_treeView = nullptr;
  CResultView* m_resultView = nullptr;
  CFuncTabView* m_funcTabView = nullptr;
  QToolBar* m_toolBar = nullptr;
  QToolBar* m_selectorBar = nullptr;
  CDbSelectBar* m_dbSelectBar = nullptr;
  QLabel* m_searchPane = nullptr;

  bool m_bDbSelectMode = false;
  CWorkerThread m_dbListThread;
  std::shared_ptr<DBLISTTHREADPARAM> m_pDbListParam;
  CWorkerThread m_generateThread;
  std::shared_ptr<GENERATESQLPARAM> m_pGenerateParam;
  CWorkerThread m_serverStatementThread;
  std::atomic<bool> m_stopping{false};
  bool m_destroyed = false;
  bool m_paneSizesApplied = false;
  // Lets posted end messages find out whether the frame still exists.
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
