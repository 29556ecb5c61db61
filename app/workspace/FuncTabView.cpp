/*
 * Runs the pane's tab control: the property page and the log sit at fixed indices 0 and 1, and the
 * SQL editors that NewSqlTab appends, OpenSqlFile loads and CloseTab removes come after them.
 * Document hints reach OnUpdate and become log lines, new tabs or property fills. A fill that
 * would touch the session while another thread has it is parked in m_pendingTable or
 * m_pendingColumn, and RunPendingFills retries it on a 100 ms timer. Commands pass through
 * HasCommandHandler, OnUpdateCommand and OnCommand to the editor of the selected tab. Once
 * CloseAll sets m_closing, every handler falls back to the base View.
 */
#include "app/workspace/FuncTabView.h"

#include <fstream>
#include <optional>

#include <QContextMenuEvent>
#include <QPointer>
#include <QMenu>
#include <QMouseEvent>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTabBar>
#include <QTextCursor>
#include <QTimerEvent>
#include <QVBoxLayout>

#include "app/shell/CommandIds.h"
#include "app/shell/FrameServices.h"
#include "app/shell/Hints.h"
#include "app/shell/TolvaneApp.h"
#include "app/shell/TolvaneDoc.h"
#include "app/workspace/PropertyTab.h"
#include "app/workspace/SqlEditCtrl.h"
#include "controls/EditorText.h"
#include "controls/HwndTabCtrl.h"
#include "db/AdoDatabase.h"
#include "db/ado/Field.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/FileChooser.h"
#include "platform/ui/MessageBox.h"

namespace {

using vantrel::docview::CommandState;

// The commands the view hands to the editor of the tab in front.
bool IsEditCommand(int id) {
  // These also reach the log tab through CurrentEdit, unlike the run and format commands, which
  // need an SQL tab.
  return id == ID_EDIT_COPY || id == ID_EDIT_CUT || id == ID_EDIT_PASTE || id == ID_EDIT_UNDO ||
         id == ID_EDIT_SELECT_ALL;
}
// OnUpdateCommand also disables both of these unless the session is connected and the
// database-list worker is not running.
bool IsRunCommand(int id) { return id == ID_SQL_EXECUTE || id == ID_SQL_EXECUTE_CURRENT; }

// How often a fill that waits for the session looks again.
constexpr int kPendingFillInterval = 100;

// OpenSqlFileChosen shows this with the chosen path appended when the file cannot be opened for
// reading.
constexpr const char* kCannotOpen = "ファイルを開けませんでした。\n";

// The part of a path after its last separator.
std::string FileTitle(const std::string& path) {
  // Either separator counts, so "C:\sql\a.sql" and "dir/a.sql" both give "a.sql", and a path with
  // neither comes back whole.
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CFuncTabView::CFuncTabView(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_wndTab = new CHwndTabCtrl(this);
  m_wndTab->setObjectName(QString::number(IDC_TAB));
  m_wndTab->setFocusPolicy(Qt::TabFocus);
  layout->addWidget(m_wndTab);
  // The tab bar's events go through eventFilter, where a right-click opens the tab menu and a
  // middle-click closes an SQL tab.
  m_wndTab->TabBar()->installEventFilter(this);

  // The face is matched by the platform when no font has this name.
  m_font.setFamily(QStringLiteral("MS UI Gothoic"));
  m_font.setPixelSize(12);
  m_wndTab->setFont(m_font);

  // Created first, because AddTab appends and this page must land at kPropertyTab (0), with the
  // log at kLogTab (1).
  m_pPropertyTab = new CPropertyTab(m_wndTab);
  m_pPropertyTab->setObjectName(QString::number(IDC_PROPERTY_TAB));
  m_pPropertyTab->ProcEdit()->SetFont(m_font);
  AddTab(m_pPropertyTab, "プロパティ");

  m_log = new CSqlEditCtrl(m_wndTab);
  m_log->setReadOnly(true);
  m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
  AddTab(m_log, "Log");

  // AddTab does not move the selection to the new SQL tab, so the property tab is selected
  // explicitly.
  NewSqlTab();
  SelectTab(kPropertyTab);

  // Ctrl+PageDown / Ctrl+PageUp step through the tabs from anywhere in the pane.
  const std::pair<QKeyCombination, int> steps[] = {{Qt::CTRL | Qt::Key_PageDown, 1}, {Qt::CTRL | Qt::Key_PageUp, -1}};
  for (const auto& [keys, step] : steps) {
    auto* shortcut = new QShortcut(QKeySequence(keys), this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, step = step] { StepTab(step); });
  }
}

CFuncTabView::~CFuncTabView() = default;

void CFuncTabView::StepTab(int step) {
  const int count = TabCount();
  if (count == 0) return;
  // The double modulo keeps the index non-negative: with 4 tabs and tab 0 selected, step -1 gives
  // (-1 % 4 + 4) % 4 = 3, the last tab.
  const int next = ((m_wndTab->GetCurSel() + step) % count + count) % count;
  m_wndTab->SetCurSel(next);
  m_wndTab->SetActivePage(next);
}

// ---- tabs -------------------------------------------------------------------

int CFuncTabView::AddTab(QWidget* page, const std::string& title, int index) {
  if (page == nullptr) return -1;
  page->setFont(m_font);
  // Inserting at or before the selected tab shifts it right. With tab 2 selected and a page
  // inserted at 1, the selection becomes 3, so the same page stays in front.
  const int selected = m_wndTab->GetCurSel();
  const int added = m_wndTab->AddNewPage(index, title.c_str(), page);
  // The first tab selects itself; any other leaves the selection alone.
  if (selected >= 0) m_wndTab->SetCurSel(added <= selected ? selected + 1 : selected);
  // Shows the current page again so that after the insertion only it is visible in the page area.
  ActivateTab(m_wndTab->CurrentPage());
  return added;
}

bool CFuncTabView::NewSqlTab() {
  auto* editor = new CSqlEditCtrl(m_wndTab);
  editor->SetLineShow(1);
  editor->SetFont(m_font);
  // While a worker has the session the editors are locked; a new one too.
  const FrameServices* frame = Frame();
  editor->setEnabled(frame == nullptr || !frame->IsBusy());
  // The counter only goes up, so closing a tab never frees its number for reuse.
  const std::string title = "SQL(" + std::to_string(m_nSqlNo) + ")";
  ++m_nSqlNo;
  if (AddTab(editor, title) < 0) {
    // The control never took the editor, so the view deletes it here.
    delete editor;
    return false;
  }
  return true;
}

void CFuncTabView::ActivateTab(int index) {
  if (index < 0) index = m_wndTab->GetCurSel();
  m_wndTab->ShowPage(index);
}

void CFuncTabView::SelectTab(int index) {
  if (index < 0 || index >= TabCount()) return;
  m_wndTab->SetCurSel(index);
  ActivateTab(index);
}

bool CFuncTabView::CloseTab(int index) {
  // The property and log tabs (0 and 1) can never be closed this way.
  if (index < kFirstSqlTab || index >= TabCount()) return false;
  QWidget* page = m_wndTab->GetItemPage(index);
  // The editor's own question about unsaved text; a failed save keeps it.
  if (page != nullptr && !page->close()) return false;
  // The item leaves the control before its page is deleted, and the view does the deleting.
  m_wndTab->DeleteItem(index);
  delete page;
  // Closing the first SQL tab (2) selects the log tab (1).
  SelectTab(index - 1);
  return true;
}

int CFuncTabView::TabCount() const { return m_wndTab->GetItemCount(); }

int CFuncTabView::CurTab() const { return m_wndTab->CurrentPage(); }

std::string CFuncTabView::TabTitle(int index) const { return m_wndTab->GetItemText(index); }

QWidget* CFuncTabView::Page(int index) const { return m_wndTab->GetItemPage(index); }

CSqlEditCtrl* CFuncTabView::SqlEdit(int index) const {
  // Indices below kFirstSqlTab give null although the log is also a CSqlEditCtrl, and qobject_cast
  // gives null for any other page type.
  return index >= kFirstSqlTab ? qobject_cast<CSqlEditCtrl*>(Page(index)) : nullptr;
}

CSqlEditCtrl* CFuncTabView::CurrentSqlEdit() const { return SqlEdit(m_wndTab->GetCurSel()); }

CSqlEditCtrl* CFuncTabView::CurrentEdit() const {
  const int selected = m_wndTab->GetCurSel();
  // Unlike CurrentSqlEdit, this includes the log tab, so copy and select-all work there.
  return selected >= kLogTab ? qobject_cast<CSqlEditCtrl*>(Page(selected)) : nullptr;
}

// AppendLog stores lines with LF ends, and ToCrLf turns them back into CR LF.
std::string CFuncTabView::LogText() const { return vantrel::codec::ToCrLf(m_log->Text()); }

// ---- the frame's calls ------------------------------------------------------

bool CFuncTabView::CheckUnsavedSql() {
  // Asks once, at the first modified editor, and returns that answer; the rest are not checked
  // because each editor asks again as it closes.
  for (int i = kFirstSqlTab; i < TabCount(); ++i) {
    const CSqlEditCtrl* editor = SqlEdit(i);
    if (editor == nullptr || !editor->IsModified()) continue;
    return vantrel::ui::MessageBox(this,
                                   "保存されていないSQLがありますが、終了しますか？\n"
                                   "(保存されていないSQLは終了時に保存確認ダイアログが表示されます。)",
                                   "", vantrel::ui::MB_OKCANCEL) == vantrel::ui::IDOK;
  }
  return true;
}

void CFuncTabView::EnableSqlTabs(bool enable) {
  for (int i = kFirstSqlTab; i < TabCount(); ++i) {
    // Only pages whose state differs are touched.
    if (QWidget* page = Page(i); page != nullptr && page->isEnabled() != enable) page->setEnabled(enable);
  }
}

FrameServices* CFuncTabView::Frame() const { return FrameServices::FromWidget(this); }

CAdoDatabase* CFuncTabView::Database() const {
  const FrameServices* frame = Frame();
  return frame != nullptr ? frame->GetDatabase() : nullptr;
}

bool CFuncTabView::DbListWorkerRunning() const {
  const FrameServices* frame = Frame();
  return frame != nullptr && frame->IsDbListWorkerRunning();
}

bool CFuncTabView::SessionInUse() const {
  const FrameServices* frame = Frame();
  if (frame == nullptr) return false;
  return frame->IsBusy() || frame->IsSqlRunHeld();
}

void CFuncTabView::ShowTableInfo(const char* name) {
  if (m_pPropertyTab == nullptr) return;
  // A null name becomes an engaged empty inner optional, so a waiting "clear the page" differs
  // from "nothing waits".
  std::optional<std::string> text;
  if (name != nullptr) text = name;
  if (SessionInUse() || m_pendingTable.has_value() || m_pendingColumn.has_value()) {
    // Fills keep their order: a later one waits behind an earlier one.
    m_pendingTable = text;
    // When only an earlier fill was waiting and the session is free, this runs both fills now;
    // otherwise it starts the timer.
    RunPendingFills();
    return;
  }
  m_pPropertyTab->ShowTableInfo(Database(), name);
}

void CFuncTabView::ShowColumnInfo(const char* text) {
  if (m_pPropertyTab == nullptr) return;
  std::optional<std::string> copy;
  if (text != nullptr) copy = text;
  if (SessionInUse() || m_pendingTable.has_value() || m_pendingColumn.has_value()) {
    m_pendingColumn = copy;
    RunPendingFills();
    return;
  }
  m_pPropertyTab->ShowColumnInfo(Database(), text);
}

void CFuncTabView::BeginQueryFields() {
  if (m_pPropertyTab == nullptr) return;
  // Any column fill queued before the run is older than the run's fields and is dropped. The page
  // gets the empty field list at once, since that needs no session.
  m_pendingColumn.reset();
  m_pPropertyTab->ShowQueryFields({});
  RunPendingFills();
}

void CFuncTabView::ShowQueryFields(const std::vector<ado::FieldInfo>& fields) {
  // The fields are ignored after closing starts, and while a newer column fill waits.
  if (m_closing || m_pPropertyTab == nullptr || m_pendingColumn.has_value()) return;
  m_pPropertyTab->ShowQueryFields(fields);
}

void CFuncTabView::RunPendingFills() {
  if (!HasPendingFill() || m_pPropertyTab == nullptr) {
    // The timer stops when nothing waits, so it does not keep ticking.
    m_pendingTimer.stop();
    return;
  }
  if (SessionInUse()) {
    // Started only once, so a new fill does not restart a timer that is already running.
    if (!m_pendingTimer.isActive()) m_pendingTimer.start(kPendingFillInterval, this);
    return;
  }
  m_pendingTimer.stop();
  // std::move leaves both optionals engaged, so the resets below are needed to mark nothing as
  // waiting. Any fill asked for during the reads then queues anew.
  const auto table = std::move(m_pendingTable);
  const auto column = std::move(m_pendingColumn);
  m_pendingTable.reset();
  m_pendingColumn.reset();
  // The table fill runs before the column fill. An empty inner optional passes null and clears the
  // page.
  if (table) m_pPropertyTab->ShowTableInfo(Database(), *table ? (*table)->c_str() : nullptr);
  if (column) m_pPropertyTab->ShowColumnInfo(Database(), *column ? (*column)->c_str() : nullptr);
}

void CFuncTabView::timerEvent(QTimerEvent* event) {
  if (event->timerId() == m_pendingTimer.timerId()) {
    RunPendingFills();
    return;
  }
  QWidget::timerEvent(event);
}

// ---- hints ------------------------------------------------------------------

void CFuncTabView::OnUpdate(vantrel::docview::View* /*sender*/, int hint, const std::string* object) {
  // CloseAll has already cleared m_pPropertyTab, so any hint that arrives now is ignored.
  if (m_closing) return;
  const char* text = object != nullptr ? object->c_str() : nullptr;
  switch (hint) {
    case HINT_EXECUTE_SQL:
      // The run describes its fields itself; the page never runs the text.
      if (text != nullptr) {
        BeginQueryFields();
      } else {
        ShowColumnInfo(nullptr);
      }
      break;
    case HINT_LOG:
      if (object != nullptr) AppendLog(*object);
      break;
    case HINT_CLEAR_PROPERTIES:
      // Both clears obey the same waiting rule as a named fill.
      ShowTableInfo(nullptr);
      ShowColumnInfo(nullptr);
      break;
    case HINT_SHOW_TABLE:
      ShowTableInfo(text);
      // The one name fills the table page and the table's column page.
      ShowColumnInfo(text);
      break;
    case HINT_NEW_SQL:
      NewSqlTab();
      break;
    case HINT_OPEN_SQL_FILE:
      if (object != nullptr) OpenSqlFile(*object);
      break;
    case HINT_SHOW_PROCEDURE:
      // A null object shows an empty procedure.
      m_pPropertyTab->ShowProcedure(object != nullptr ? *object : std::string());
      break;
    case HINT_CLOSING:
      CloseAll();
      break;
    default:
      break;
  }
}

bool CFuncTabView::OpenSqlFile(const std::string& path, bool front) {
  if (!NewSqlTab()) return false;
  const int last = TabCount() - 1;
  // Held as a page pointer and looked up with IndexOfPage later, instead of relying on the index
  // last.
  QPointer<CSqlEditCtrl> editor = SqlEdit(last);
  if (front) BringLastSqlTabToFront();
  // The tree's open of an unreadable file leaves the new tab empty and
  // untitled; a file the user chose leaves nothing behind.
  if (!editor->LoadFile(path)) {
    // Only a file the user chose has its tab removed; an open from the tree leaves the empty tab
    // in place.
    if (front) CloseTab(IndexOfPage(editor));
    return false;
  }
  const int index = IndexOfPage(editor);
  if (index < 0) return false;
  // The tab shows the file's name, and its tip shows the full path.
  m_wndTab->SetItemText(index, FileTitle(path));
  m_wndTab->SetItemTip(index, path);
  return true;
}

void CFuncTabView::OpenSqlFileChosen() {
  vantrel::ui::FileChooserRequest request;
  request.parent = this;
  request.initialFolder = CSqlEditCtrl::SqlFolder();
  request.filters = CSqlEditCtrl::SqlFileFilters();
  const std::optional<std::string> chosen = vantrel::ui::ChooseFile(request);
  if (!chosen) return;
  // Opened once only to test that it can be read, so the warning comes before any tab is made.
  if (!std::ifstream(*chosen, std::ios::binary).is_open()) {
    vantrel::ui::MessageBox(this, kCannotOpen + *chosen, "", vantrel::ui::MB_OK | vantrel::ui::MB_ICONWARNING);
    return;
  }
  OpenSqlFile(*chosen, true);
}

int CFuncTabView::IndexOfPage(const QWidget* page) const {
  for (int index = 0; page != nullptr && index < TabCount(); ++index) {
    if (Page(index) == page) return index;
  }
  return -1;
}

void CFuncTabView::BringLastSqlTabToFront() {
  const int last = TabCount() - 1;
  SelectTab(last);
  // Focus is given only when the last tab holds an SQL editor.
  if (CSqlEditCtrl* editor = SqlEdit(last)) editor->setFocus(Qt::OtherFocusReason);
}

void CFuncTabView::AppendLog(const std::string& line) {
  // Only the new line is inserted: its cost does not grow with the log, and
  // the log keeps every line of the run.
  QTextCursor end(m_log->document());
  end.movePosition(QTextCursor::End);
  // CR LF is appended and the whole line is converted to LF, so the document gets one LF-ended
  // line.
  EditorText::Insert(end, QString::fromStdString(vantrel::codec::ToLf(line + "\r\n")));
  m_log->moveCursor(QTextCursor::End);
  m_log->ensureCursorVisible();
  const CTolvaneApp* app = CTolvaneApp::Current();
  // With the setting m_logTabActive at 1, each new line brings the log tab forward unless it is
  // already selected.
  if (app != nullptr && app->Settings().m_logTabActive == 1 && m_wndTab->GetCurSel() != kLogTab) {
    SelectTab(kLogTab);
  }
}

void CFuncTabView::CloseAll() {
  // Set first, so hints and commands that arrive while the editors close fall through to the base
  // View.
  m_closing = true;
  m_pendingTable.reset();
  m_pendingColumn.reset();
  m_pendingTimer.stop();
  // The property pages go first; the property tab's own page is then removed by the loop as page
  // 0.
  m_pPropertyTab->DeletePages();
  while (TabCount() > 0) {
    // Each page is shown before it closes, so an editor that asks about unsaved text is the one in
    // view.
    ActivateTab(0);
    QWidget* page = Page(0);
    // The SQL editors ask about their unsaved text as they close.
    if (page != nullptr) page->close();
    // The tab goes whatever close returned.
    m_wndTab->DeleteItem(0);
    // The log's text stays readable until the window goes.
    if (page == m_log) {
      page->hide();
    } else {
      delete page;
    }
  }
  // The property tab was deleted as page 0, so the pointer is cleared, and OnUpdate and
  // ShowQueryFields stay off it.
  m_pPropertyTab = nullptr;
}

// ---- commands -----------------------------------------------------------------

bool CFuncTabView::HasCommandHandler(int id) const {
  // Once closing, no command is claimed beyond the base View's.
  if (m_closing) return View::HasCommandHandler(id);
  return IsEditCommand(id) || IsRunCommand(id) || id == ID_SQL_FORMAT || id == ID_SQL_SAVE ||
         id == ID_SQL_SAVE_AS || id == ID_SQL_NEW || id == ID_TAB_CLOSE || id == ID_FILE_NEW_SQL ||
         id == ID_FILE_OPEN_SQL || id == ID_FILE_CLOSE_SQL || View::HasCommandHandler(id);
}

bool CFuncTabView::OnUpdateCommand(CommandState& state) {
  if (m_closing) return View::OnUpdateCommand(state);
  const int id = state.Id();
  if (IsEditCommand(id)) {
    CSqlEditCtrl* editor = CurrentEdit();
    // Disabled when no editor is in front or the editor does not handle the command.
    if (editor == nullptr || !editor->OnUpdateCommand(state)) state.Enable(false);
    return true;
  }
  if (IsRunCommand(id) || id == ID_SQL_FORMAT) {
    CSqlEditCtrl* editor = CurrentSqlEdit();
    if (editor == nullptr || !editor->OnUpdateCommand(state)) {
      state.Enable(false);
      return true;
    }
    if (IsRunCommand(id)) {
      const CAdoDatabase* database = Database();
      // A run also needs a connected session and no database-list worker.
      const bool sessionReady = !DbListWorkerRunning() && database != nullptr && database->IsConnected();
      if (!sessionReady) state.Enable(false);
    }
    return true;
  }
  if (id == ID_SQL_SAVE || id == ID_SQL_SAVE_AS) {
    // Saving is blocked while the database-list worker runs.
    state.Enable(CurrentSqlEdit() != nullptr && !DbListWorkerRunning());
    return true;
  }
  if (id == ID_SQL_NEW || id == ID_FILE_NEW_SQL || id == ID_FILE_OPEN_SQL) {
    state.Enable(true);
    return true;
  }
  if (id == ID_FILE_CLOSE_SQL) {
    state.Enable(CurrentSqlEdit() != nullptr);
    return true;
  }
  if (id == ID_TAB_CLOSE) {
    // m_nMenuTab is set by CreateTabMenu when a tab's menu opens; only SQL tabs qualify.
    state.Enable(m_nMenuTab >= kFirstSqlTab && m_nMenuTab < TabCount());
    return true;
  }
  return View::OnUpdateCommand(state);
}

bool CFuncTabView::OnCommand(int id) {
  if (m_closing) return View::OnCommand(id);
  if (IsEditCommand(id)) {
    // Returns true even with no editor, so the command is not passed on.
    if (CSqlEditCtrl* editor = CurrentEdit()) editor->OnCommand(id);
    return true;
  }
  if (IsRunCommand(id) || id == ID_SQL_FORMAT) {
    if (CSqlEditCtrl* editor = CurrentSqlEdit()) editor->OnCommand(id);
    return true;
  }
  switch (id) {
    case ID_SQL_SAVE:
    case ID_SQL_SAVE_AS:
      SaveSqlTab(id == ID_SQL_SAVE_AS);
      return true;
    case ID_SQL_NEW:
      NewSqlTab();
      return true;
    case ID_FILE_NEW_SQL:
      // ID_SQL_NEW leaves the new tab behind, while the File menu's New SQL brings it to the front
      // with the caret in it.
      if (NewSqlTab()) BringLastSqlTabToFront();
      return true;
    case ID_FILE_OPEN_SQL:
      OpenSqlFileChosen();
      return true;
    case ID_FILE_CLOSE_SQL:
      if (CurrentSqlEdit() != nullptr) CloseTab(m_wndTab->GetCurSel());
      return true;
    case ID_TAB_CLOSE:
      CloseTab(m_nMenuTab);
      return true;
    default:
      return View::OnCommand(id);
  }
}

void CFuncTabView::SaveSqlTab(bool saveAs) {
  const int selected = m_wndTab->GetCurSel();
  CSqlEditCtrl* editor = SqlEdit(selected);
  if (editor == nullptr || !editor->SaveFile(saveAs)) return;
  const std::string path = editor->GetFilePath();
  // After a save, the tab's title and tip follow the path, and the other views get it through
  // HINT_SQL_FILES_CHANGED.
  m_wndTab->SetItemText(selected, FileTitle(path));
  m_wndTab->SetItemTip(selected, path);
  if (vantrel::docview::Document* document = GetDocument()) {
    document->UpdateAllViews(this, HINT_SQL_FILES_CHANGED, &path);
  }
}

// ---- mouse ------------------------------------------------------------------

QMenu* CFuncTabView::CreateTabMenu(int index) {
  // Remembered for ID_TAB_CLOSE, which reads m_nMenuTab when the action fires.
  m_nMenuTab = index;
  auto* menu = new QMenu(QString::fromUtf8("タブメニュー"), this);
  // The menu deletes itself when it closes, so each right-click makes a new one.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* newSql = menu->addAction(QString::fromUtf8("新規SQL(&N)"));
  connect(newSql, &QAction::triggered, this, [this] { OnCommand(ID_SQL_NEW); });
  QAction* close = menu->addAction(QString::fromUtf8("このタブを閉じる(&C)"));
  // The close entry is disabled for the property and log tabs.
  close->setEnabled(index >= kFirstSqlTab);
  connect(close, &QAction::triggered, this, [this] { OnCommand(ID_TAB_CLOSE); });
  // Each action carries its command id as data.
  newSql->setData(ID_SQL_NEW);
  close->setData(ID_TAB_CLOSE);
  return menu;
}

void CFuncTabView::OnContextMenu(const QPoint& stripPoint) {
  const int index = m_wndTab->TabBar()->tabAt(stripPoint);
  // tabAt gives -1 outside every tab, and then no menu opens.
  if (index < 0) return;
  QMenu* menu = CreateTabMenu(index);
  menu->popup(m_wndTab->TabBar()->mapToGlobal(stripPoint));
}

bool CFuncTabView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_wndTab->TabBar()) {
    if (event->type() == QEvent::ContextMenu) {
      OnContextMenu(static_cast<QContextMenuEvent*>(event)->pos());
      // Consumed, so the bar shows no other context menu.
      return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::MiddleButton) {
        const int index = m_wndTab->TabBar()->tabAt(mouse->position().toPoint());
        // A middle-click closes only SQL tabs, and the press is still passed on to the base
        // filter.
        if (index >= kFirstSqlTab) CloseTab(index);
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}
