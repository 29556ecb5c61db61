#pragma once
// CTolvaneView: the left pane of the main window, the object tree. Five groups
// — tables, system tables, views, stored procedures of the connected database
// and the SQL files under the base folder's "sql" folder — refilled on
// connect, refresh and database change, and emptied (but for the SQL files)
// on disconnect. Selecting a table shows its properties; opening a node runs
// a table's query, shows a procedure's text or opens an SQL file. Its
// commands export a table, drop a procedure, delete an SQL file and open a
// folder (TreeActions.cpp).
//
// The session is shared with the SQL run and the database-list worker: what
// uses it here waits for neither, but is unavailable while either holds it.
// The frame locks the tree through EnableTree while a worker runs. A table
// export runs on a worker of its own and counts as one: the frame is busy
// until it ends. UI thread only.

#include <array>
#include <memory>
#include <string>

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include "app/browser/ExportDisplay.h"
#include "app/browser/ObjectTreeCtrl.h"
#include "app/browser/TableExport.h"
#include "app/browser/TableExportJob.h"
#include "db/SqlNames.h"
#include "platform/docview/View.h"

class FrameServices;
class FrameSession;
class QMenu;
class QTreeWidgetItem;

class CTolvaneView : public QWidget, public vantrel::docview::View {
  Q_OBJECT

 public:
  // Child id of the tree control.
  static constexpr int kTreeId = 59395;
  // Role of an item's image index in the tree's items.
  static constexpr int kImageRole = Qt::UserRole + 1;

  explicit CTolvaneView(QWidget* parent = nullptr);
  // Stores the pane's width as LEFT_WIDTH.
  ~CTolvaneView() override;

  // Enables or disables the tree (the frame locks it while a worker runs).
  void EnableTree(bool enable);

  CObjectTreeCtrl* Tree() const { return m_tree; }
  QTreeWidgetItem* TablesRoot() const { return m_hTables; }
  QTreeWidgetItem* SystemTablesRoot() const { return m_hSystemTables; }
  QTreeWidgetItem* ViewsRoot() const { return m_hViews; }
  QTreeWidgetItem* ProceduresRoot() const { return m_hProcedures; }
  QTreeWidgetItem* SqlFilesRoot() const { return m_hSqlFiles; }

  void OnInitialUpdate() override;
  void OnUpdate(vantrel::docview::View* sender, int hint, const std::string* object) override;

  // Empties and refills the five groups; the tables root ends up selected.
  void RefreshTree();
  // Empties and refills the SQL files group only.
  void RefreshSqlFiles();
  // Adds a folder's folders and *.sql files under parent, recursively, sorted.
  bool FillSqlFolder(const std::string& folder, QTreeWidgetItem* parent);
  // Sort order of two children of one parent: under the SQL root and folders,
  // folders before files; then the texts without regard to ASCII case.
  static int CompareTreeItems(const QTreeWidgetItem* item1, const QTreeWidgetItem* item2);
  void DeleteChildItems(QTreeWidgetItem* item);
  // Double click and Enter.
  void OpenSelectedObject();
  // The full path of the selected SQL file; true when it is an existing file.
  bool GetSelectedSqlFile(std::string& path) const;
  // The full path of the selected SQL root, folder or file; true when it exists.
  bool GetSelectedSqlPath(std::string& path) const;

  // The context menu for item with each command's state set, its actions
  // running the view's commands. Null for no item.
  std::unique_ptr<QMenu> CreateContextMenu(QTreeWidgetItem* item);
  // Hit-tests the point (tree viewport coordinates), selects the item and
  // shows its menu at the global point.
  void OnContextMenu(const QPoint& viewportPoint, const QPoint& globalPoint);

  // ---- tree actions (TreeActions.cpp) -----------------------------------
  // Starts the export of the selected table and returns; the rows are
  // written on a worker while the status bar shows how many.
  void ExportTable(ExportFormat format);
  // True from the start of an export until its end has been handled.
  bool IsExportRunning() const { return m_export.IsRunning(); }
  // True while an export runs and no stop was asked for.
  bool CanStopExport() const { return m_export.IsRunning() && !m_export.IsStopping(); }
  // The user's stop (the stop command, Escape): the export ends at its next
  // block of rows, the target as it was, and the log says it was stopped.
  void StopExport();
  // Ends an export before the window goes: stops it and waits until
  // deadline. False when its worker was given up with the session.
  bool EndExport(CWorkerThread::Clock::time_point deadline);
  void DropSelectedProcedure();
  void DeleteSelectedSqlFile();
  void OpenInExplorer();

  // True when neither an SQL run nor a worker holds the session.
  bool IsSessionFree() const;

 private:
  // The parent of the selected item, or null.
  QTreeWidgetItem* SelectedParent() const;
  // The topmost ancestor of item (null for a root or no item).
  static QTreeWidgetItem* TopAncestor(const QTreeWidgetItem* item);
  QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const std::string& text, int image);
  void SortChildren(QTreeWidgetItem* parent);
  void FillTables(const FrameSession& session);
  void FillProcedures(const FrameSession& session);
  void OnSelectionChanged(QTreeWidgetItem* current);
  void ShowProcedureText(const std::string& name);
  std::string SqlFolder() const;
  // How the session's dialect quotes a name.
  sqlnames::QuoteStyle QuoteStyle() const;
  // The session's identifier quote, for the DoubleQuotes style.
  char IdentifierQuote() const;
  FrameServices* Frame() const;
  void InstallCommands();
  // What an export's end shows: the log line of a stop, the message of a
  // failure; the status bar and the panes are given back.
  void OnExportEnd(const CTableExportJob::Outcome& outcome, const std::string& path);

  CObjectTreeCtrl* m_tree = nullptr;
  std::array<QIcon, 7> m_images;
  QTreeWidgetItem* m_hTables = nullptr;
  QTreeWidgetItem* m_hSystemTables = nullptr;
  QTreeWidgetItem* m_hViews = nullptr;
  QTreeWidgetItem* m_hProcedures = nullptr;
  QTreeWidgetItem* m_hSqlFiles = nullptr;
  CTableExportJob m_export;
  ExportDisplay m_exportDisplay;
};
