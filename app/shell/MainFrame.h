#pragma once
// The main window: it owns the program's one database session, lays out the
// object tree (left), the result view (upper right) and the SQL workspace
// (lower right), carries the tool bar, the database selector bar and the
// status bar, and owns the connection, administration and generator
// commands. The parts reach it only through FrameServices (the log, the
// status texts, the session and its busy state, the run control and the SQL
// history). It decides which commands are available and locks the panes
// while a worker uses the session.
//
// UI thread only.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>

#include "app/shell/CommandAvailability.h"
#include "app/shell/FrameServices.h"
#include "platform/docview/CommandTarget.h"

class CAdminCommands;
class CAdoDatabase;
class CConnectionCommands;
class CDbSelectBar;
class CFuncTabView;
class CGenerateSqlCommand;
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

class CMainFrame : public QMainWindow, public vantrel::docview::CommandTarget, public FrameServices {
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

  // ---- FrameServices ----------------------------------------------------

  // Appends one line to the log (every view but the result view gets
  // HINT_LOG) and shows it in the status bar's message pane.
  void AddLog(const char* text) override;
  void AddLog(unsigned stringId) override;
  void SetStatusMessage(const char* text) override;
  void SetSearchText(const char* text) override;
  CProgressStatusBar* ProgressStatusBar() const override;

  CAdoDatabase* GetDatabase() const override { return m_database.get(); }
  std::shared_ptr<CAdoDatabase> SharedDatabase() const override { return m_database; }
  bool IsBusy() const override;
  bool IsDbListWorkerRunning() const override;
  bool IsSqlRunHeld() const override;
  bool IsSqlServerLike() const override;
  bool IsStopping() const override { return m_stopping.load(); }

  bool EndSqlRun() override;
  void OnSqlRunAbandoned(const char* reason, vantrel::docview::View* sender = nullptr) override;
  bool OnConnectionLost() override;
  void ShowQueryFields(const std::vector<ado::FieldInfo>& fields) override;
  bool ExecuteCommand(int id) override;
  void UpdateCommandStates() override;

  bool AddHistory(const char* sql) override;
  const std::vector<std::string>& History() const { return m_arrHistory; }

  CTolvaneApp& App() const override { return m_app; }
  CTolvaneDoc* GetDocument() const override { return m_document; }
  QWidget* Window() override { return this; }

  // ---- the frame's own state and parts -------------------------------------

  CommandAvailabilityInput AvailabilityInput() const;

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

  // The commands the frame routes to: connection, administration, generator.
  CConnectionCommands& Connection() const { return *m_connection; }
  CAdminCommands& Admin() const { return *m_admin; }
  CGenerateSqlCommand& Generator() const { return *m_generator; }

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

  std::unique_ptr<CConnectionCommands> m_connection;
  std::unique_ptr<CAdminCommands> m_admin;
  std::unique_ptr<CGenerateSqlCommand> m_generator;
  std::atomic<bool> m_stopping{false};
  bool m_destroyed = false;
  bool m_paneSizesApplied = false;
};
