#pragma once
// The lower right pane of the main window: one tab control whose tabs hold,
// in this order, the property pages ("プロパティ"), the log ("Log") and any
// number of SQL editor tabs ("SQL(n)" until saved or loaded, then the file's
// name). It creates, saves and closes SQL tabs, hands the menu's and tool
// bar's editing commands to the tab in front, appends every log line of the
// frame, fills the property pages from the object tree's hints and the SQL
// that runs, and asks about unsaved SQL before the program ends.
//
// The table page and a table's column page read the session. While the
// database-list worker, the generator or an SQL run has the session, such a
// fill waits and runs once the session is free again, so no two threads are
// ever in the session at once. A run of SQL text describes its own fields
// (ShowQueryFields): that fill needs no session and replaces a column fill
// that waits from before the run.
//
// UI thread only.

#include <optional>
#include <string>
#include <vector>

#include <QBasicTimer>
#include <QFont>
#include <QWidget>

#include "platform/docview/View.h"

class CAdoDatabase;
class CHwndTabCtrl;
class FrameServices;
class CPropertyTab;
class CSqlEditCtrl;
class QMenu;
namespace ado {
struct FieldInfo;
}

class CFuncTabView : public QWidget, public vantrel::docview::View {
  Q_OBJECT

 public:
  // Index of the property tab and of the log tab; SQL tabs follow.
  static constexpr int kPropertyTab = 0;
  static constexpr int kLogTab = 1;
  static constexpr int kFirstSqlTab = 2;
  // Control ids of the tab control and of the property tab.
  static constexpr int IDC_TAB = 59394;
  static constexpr int IDC_PROPERTY_TAB = 59399;

  explicit CFuncTabView(QWidget* parent = nullptr);
  ~CFuncTabView() override;

  // ---- tabs ---------------------------------------------------------------
  // Inserts a tab before index (-1 appends) with page as its page, shown in
  // the page area only when it is the current tab. The selection does not
  // change. Returns the new index or -1.
  int AddTab(QWidget* page, const std::string& title, int index = -1);
  // Adds an SQL tab "SQL(n)" at the end, not selected.
  bool NewSqlTab();
  // Hides the current tab's page and shows the page of index (-1: the
  // selected tab) in the page area. The focus stays where it is.
  void ActivateTab(int index = -1);
  // Selects tab index and shows its page, as a click on it does.
  void SelectTab(int index);
  // Closes SQL tab index (2 and up): its editor asks about unsaved text; an
  // editor that could not save keeps its tab. Then the tab to the left is
  // selected. False for tabs 0 and 1 and when the tab stays.
  bool CloseTab(int index);
  // Selects the tab step places to the right (left when negative), wrapping
  // around, and gives its page the focus (Ctrl+PageDown, Ctrl+PageUp).
  void StepTab(int step);

  int TabCount() const;
  int CurTab() const;
  std::string TabTitle(int index) const;
  QWidget* Page(int index) const;
  // The editor of SQL tab index, or null.
  CSqlEditCtrl* SqlEdit(int index) const;
  CHwndTabCtrl* TabCtrl() const { return m_wndTab; }
  CPropertyTab* PropertyTab() const { return m_pPropertyTab; }
  CSqlEditCtrl* LogEdit() const { return m_log; }
  // The log as shown (lines ended by CR LF).
  std::string LogText() const;
  // The tab under the last right-click.
  int MenuTab() const { return m_nMenuTab; }
  // The number the next new SQL tab is titled with.
  int NextSqlNumber() const { return m_nSqlNo; }

  // ---- the frame's calls ----------------------------------------------------
  // True when the window may close: no SQL tab holds unsaved text, or the user
  // agreed to close anyway (each editor still asks about its own text).
  bool CheckUnsavedSql();
  // Enables or disables the editors of every SQL tab.
  void EnableSqlTabs(bool enable);
  // The property pages' fills (see CTablePage, CColumnPage); they wait while
  // the session is in use elsewhere.
  void ShowTableInfo(const char* name);
  void ShowColumnInfo(const char* text);
  // The fields of the result of the SQL text run last (hint HINT_EXECUTE_SQL
  // left the five labels); dropped when a later column fill waits.
  void ShowQueryFields(const std::vector<ado::FieldInfo>& fields);
  // True while a fill waits for the session.
  bool HasPendingFill() const { return m_pendingTable.has_value() || m_pendingColumn.has_value(); }

  void OnUpdate(vantrel::docview::View* sender, int hint, const std::string* object) override;

  bool OnCommand(int id) override;
  bool OnUpdateCommand(vantrel::docview::CommandState& state) override;
  bool HasCommandHandler(int id) const override;

  // The tab menu "タブメニュー" for tab index, as a right-click opens it.
  QMenu* CreateTabMenu(int index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  void AppendLog(const std::string& line);
  void CloseAll();
  // Opens path in a new SQL tab; false, with no tab left behind when front
  // is set, when it cannot be read.
  bool OpenSqlFile(const std::string& path, bool front = false);
  // Asks for an SQL file and opens it in a new tab in front.
  void OpenSqlFileChosen();
  void SaveSqlTab(bool saveAs);
  // The tab showing page, or -1.
  int IndexOfPage(const QWidget* page) const;
  // Selects the last tab and puts the caret in its editor.
  void BringLastSqlTabToFront();
  void OnContextMenu(const QPoint& stripPoint);

  FrameServices* Frame() const;
  CAdoDatabase* Database() const;
  // True while another thread may be using the session.
  bool SessionInUse() const;
  bool DbListWorkerRunning() const;
  // Runs the fills that waited, once the session is free.
  void RunPendingFills();
  // The column page of a run of text: its five labels, until the run's
  // fields come. A column fill that waits is older and is dropped.
  void BeginQueryFields();
  // The editor of the selected tab when it is an SQL tab, else null.
  CSqlEditCtrl* CurrentSqlEdit() const;
  // The editor of the selected tab (SQL or log), else null.
  CSqlEditCtrl* CurrentEdit() const;

  int m_nSqlNo = 1;
  CHwndTabCtrl* m_wndTab = nullptr;
  CPropertyTab* m_pPropertyTab = nullptr;
  CSqlEditCtrl* m_log = nullptr;
  QFont m_font;
  int m_nMenuTab = 0;
  bool m_closing = false;

  // Fills that wait for the session: the text, or null for an empty page.
  std::optional<std::optional<std::string>> m_pendingTable;
  std::optional<std::optional<std::string>> m_pendingColumn;
  QBasicTimer m_pendingTimer;
};
