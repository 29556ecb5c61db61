/*
 * Builds and runs the main window, which owns the one database session, the three panes, the
 * connection, administration and generator command objects, and a command router that drives
 * menus, tool bars, accelerators and whether commands are enabled. After construction, Create must
 * be called: it makes panes, command texts, bars, menus, the status bar and the handlers in that
 * order, and then starts the router. Each refresh of command states by the router runs
 * OnIdleUpdate, which first checks for a lost connection and then disables the panes while a
 * worker holds the session. Giving up an SQL run replaces the session with a fresh one and clears
 * the saved login. Closing saves the history, tells the views, stores the window geometry and
 * stops every worker before the session is closed or replaced.
 */
#include "app/shell/MainFrame.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

#include "app/admin/AdminCommands.h"
#include "app/admin/GenerateSqlCommand.h"
#include "app/browser/TolvaneView.h"
#include "controls/ProgressStatusBar.h"
#include "app/connection/ConnectionCommands.h"
#include "app/connection/DbSelectBar.h"
#include "app/execution/ResultView.h"
#include "app/execution/SqlHistory.h"
#include "app/execution/SqlHistoryDlg.h"
#include "app/shell/CommandIds.h"
#include "app/shell/SettingDlg.h"
#include "app/shell/Hints.h"
#include "app/shell/StringResources.h"
#include "app/shell/ToolBarImages.h"
#include "app/shell/TolvaneApp.h"
#include "app/shell/TolvaneDoc.h"
#include "app/shell/WindowPlacement.h"
#include "app/workspace/CompletionNames.h"
#include "app/workspace/FuncTabView.h"
#include "db/AdoDatabase.h"
#include "platform/docview/CommandRouter.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ShellOpen.h"
#include "platform/ui/UiThread.h"

using vantrel::docview::CommandState;

namespace {

// One command of the menus: number, label, status prompt.
struct CommandText {
  int id;
  const char* label;
  const char* prompt;
};

// Labels and prompts of every command the menus and the tool bar show.
constexpr CommandText kCommandTexts[] = {
    {ID_FILE_NEW_SQL, "新規SQL(&N)\tCtrl+N", "新しいSQLタブを開きます。"},
    {ID_FILE_OPEN_SQL, "SQLを開く(&O)...\tCtrl+O", "SQLファイルを新しいタブに開きます。"},
    {ID_FILE_CLOSE_SQL, "SQLタブを閉じる(&W)\tCtrl+W", "手前のSQLタブを閉じます。"},
    {ID_FILE_CONNECT, "接続(&C)\tCtrl+D", "DBと接続します。"},
    {ID_FILE_DISCONNECT, "切断(&D)", "DBとの接続を切断します。"},
    {ID_SQL_EXECUTE, "SQLの実行(&S)\tCtrl+Enter", "SQLを実行します"},
    {ID_SQL_STOP, "SQLの実行を中止(&T)", "実行中のSQLを中止します"},
    {ID_EXPORT_CSV, "CSV形式でエクスポート(&C)", "選択したテーブルをCSV形式で出力"},
    {ID_EXPORT_HTML, "HTML形式でエクスポート(&H)", "選択したテーブルをHTML形式でエクスポート。"},
    {ID_APP_EXIT, "終了(&X)", "アプリケーションを終了します。\n終了"},
    {ID_EDIT_UNDO, "元に戻す(&U)\tCtrl+Z", "直前に行った動作を元に戻します。\n元に戻す"},
    {ID_EDIT_CUT, "切り取り(&T)\tCtrl+X", "選択範囲を切り取ってクリップボードに移動します。\n切り取り"},
    {ID_EDIT_COPY, "コピー(&C)\tCtrl+C", "選択範囲をコピーしてクリップボードに保存します。\nコピー"},
    {ID_EDIT_PASTE, "貼り付け(&P)\tCtrl+V", "クリップボードの内容を挿入します。\n貼り付け"},
    {ID_EDIT_SELECT_ALL, "すべて選択(A)\tCtrl+A", "すべて選択"},
    {ID_TOOL_RESTORE_DB, "DBの復元(&R)", "バックアップファイルを指定し、DBを復元します。"},
    {ID_TOOL_BACKUP_DB, "DBのバックアップ(&B)", "DBをバックアップします。"},
    {ID_TOOL_DROP_DB, "DBの削除(&D)", "一覧からDBを選択して削除します。"},
    {ID_TOOL_GENERATE_SQL, "DB再現SQL生成(&S)", "現在のDBを再現するSQL生成"},
    {ID_TOOL_DROP_PROCEDURE, "選択したストアドプロシージャを削除(&S)", "選択したストアドプロシージャを削除"},
    {ID_TOOL_SETTINGS, "設定(&C)", ""},
    {ID_TOOL_SQL_HISTORY, "SQL履歴の表示(&H)", "SQL履歴の表示"},
    {ID_VIEW_TOOLBAR, "ツール バー(&T)", "ツール バーの表示/非表示を切り替えます。\nツール バーの表示切り替え"},
    {ID_VIEW_STATUS_BAR, "ステータス バー(&S)", "ステータス バーの表示/非表示を切り替えます。\nステータス バーの表示切り替え"},
    {ID_VIEW_REFRESH_ALL, "全体を最新の情報に更新(&R)\tShift+F5", "全体を最新の情報に更新します。"},
    {ID_APP_ABOUT, "バージョン情報(&A)...", "プログラム情報、バージョン、著作権を表示します。\nバージョン情報"},
    {ID_HELP, "ヘルプ(&H)", "ヘルプを表示します。"},
    // Tool bar and the file menu.
    {ID_SQL_NEW, "新規SQL(&N)", "新しいSQLタブを開きます。\n新規SQL"},
    {ID_SQL_SAVE, "SQLの保存(&S)\tCtrl+S", "SQLを保存します。\nSQLの保存"},
    {ID_SQL_SAVE_AS, "名前を付けてSQLを保存(&A)", "SQLに名前を付けて保存します。\n名前を付けて保存"},
    {ID_APP_NEW_INSTANCE, "Vantrelの起動", "Vantrelをもうひとつ起動します。\nVantrelの起動"},
    {ID_FILE_PRINT, "印刷(&P)", "印刷します。\n印刷"},
};

// Accelerator table 128.
constexpr std::pair<int, const char*> kAccelerators[] = {
    {ID_EDIT_SELECT_ALL, "Ctrl+A"},  {ID_EDIT_COPY, "Ctrl+C"},         {ID_FILE_NEW_SQL, "Ctrl+N"},
    {ID_FILE_OPEN_SQL, "Ctrl+O"},    {ID_SQL_FORMAT, "Ctrl+Q"},        {ID_SQL_SAVE, "Ctrl+S"},
    {ID_FILE_CLOSE_SQL, "Ctrl+W"},
    {ID_EDIT_PASTE, "Ctrl+V"},       {ID_EDIT_UNDO, "Alt+Backspace"},  {ID_EDIT_CUT, "Shift+Del"},
    {ID_REFRESH_PANE, "F5"},         {ID_VIEW_REFRESH_ALL, "Shift+F5"}, {ID_NEXT_PANE, "F6"},
    {ID_PREV_PANE, "Shift+F6"},      {ID_EDIT_COPY, "Ctrl+Ins"},       {ID_EDIT_PASTE, "Shift+Ins"},
    {ID_SQL_EXECUTE, "Ctrl+Enter"},  {ID_EDIT_CUT, "Ctrl+X"},          {ID_EDIT_UNDO, "Ctrl+Z"},
};

// Tool bar 128 in order; 0 is a separator.
constexpr int kToolBarButtons[] = {ID_SQL_NEW,    ID_SQL_SAVE,     ID_SQL_SAVE_AS,      0, ID_FILE_CONNECT,
                                   ID_FILE_DISCONNECT, 0,          ID_EDIT_CUT,         ID_EDIT_COPY,
                                   ID_EDIT_PASTE, 0,               ID_VIEW_REFRESH_ALL, 0, ID_SQL_EXECUTE,
                                   ID_SQL_STOP, 0,             ID_APP_NEW_INSTANCE, 0,               ID_FILE_PRINT,
                                   0,             ID_APP_ABOUT};

// Logged when ending a run meant giving up its connection.
constexpr const char* kRunAbandonedText = "サーバーが応答しないため、実行中のSQLを打ち切って接続を切断しました。";

}  // namespace

// Members are initialised in order: m_connection takes the selector bar, and m_admin takes the
// connection commands made just before it. The session object is only prepared later, in Create.
CMainFrame::CMainFrame(CTolvaneApp& app)
    : m_app(app),
      m_document(new CTolvaneDoc(this)),
      m_database(std::make_shared<CAdoDatabase>()),
      // The selector bar goes into its tool bar when the bars are created.
      m_dbSelectBar(new CDbSelectBar(this)),
      m_connection(std::make_unique<CConnectionCommands>(*this, m_dbSelectBar)),
      m_admin(std::make_unique<CAdminCommands>(*this, *m_connection)),
      m_generator(std::make_unique<CGenerateSqlCommand>(*this)) {
  // The router's frame and application are set here and cleared again in the destructor.
  m_router = new vantrel::docview::CommandRouter(this, this);
  m_router->SetFrame(this);
  m_router->SetApplication(&m_app);
  // The active view is the one that contains the focused widget. It is looked up afresh each time
  // the router asks, so it follows focus changes without being tracked.
  m_router->SetActiveViewSource([this]() -> vantrel::docview::CommandTarget* {
    return vantrel::docview::View::Containing(QApplication::focusWidget());
  });
  // The caption follows the document title, for example after connecting or after a run is given
  // up.
  connect(m_document, &CTolvaneDoc::TitleChanged, this, [this] { UpdateCaption(); });
  // Every refresh of command states by the router also runs OnIdleUpdate.
  connect(m_router, &vantrel::docview::CommandRouter::CommandStatesUpdated, this, [this] { OnIdleUpdate(); });
  setWindowTitle(QString::fromUtf8(kProgramTitle));
}

CMainFrame::~CMainFrame() {
  // This does nothing when closeEvent has already run OnDestroy. Afterwards the router is detached
  // from the frame and the application.
  OnDestroy();
  m_router->SetApplication(nullptr);
  m_router->SetFrame(nullptr);
}

bool CMainFrame::Create() {
  CreatePanes();
  CreateCommands();
  // When the bars fail, Create returns false and the menus, status bar, handlers and session are
  // never set up.
  if (!CreateBars()) return false;
  CreateMenus();
  CreateStatusBar();
  SetSearchText("");
  InstallHandlers();

  // A zero from Create means the session could not be prepared: the user is told, but the window
  // still comes up.
  if (m_database->Create() == 0) {
    vantrel::ui::MessageBox(this, "データベースの初期化に失敗しました", "", vantrel::ui::MB_OK);
  }

  const CSettings& settings = m_app.Settings();
  const WindowRect placed =
      PlaceWindow({settings.m_posX, settings.m_posY, settings.m_width, settings.m_height}, AvailableScreenAreas());
  move(placed.x, placed.y);
  resize(placed.width, placed.height);

  m_document->OnNewDocument();
  // The router starts only after every command, control and handler is in place.
  m_router->Start();
  // The history is loaded from the base folder last; the result of the load is not looked at.
  LoadSqlHistory(SqlHistoryPath(m_app.BaseFolder()), m_arrHistory);
  return true;
}

void CMainFrame::CreatePanes() {
  m_outerSplitter = new QSplitter(Qt::Horizontal, this);
  m_innerSplitter = new QSplitter(Qt::Vertical, m_outerSplitter);
  m_treeView = new CTolvaneView;
  m_resultView = new CResultView;
  m_funcTabView = new CFuncTabView;
  // The tree goes on the left, and the result view sits above the SQL tabs on the right.
  m_outerSplitter->insertWidget(0, m_treeView);
  m_innerSplitter->addWidget(m_resultView);
  m_innerSplitter->addWidget(m_funcTabView);
  // Panes may be made as small as the user likes, as the saved sizes may ask.
  for (QWidget* pane : std::initializer_list<QWidget*>{m_treeView, m_resultView, m_funcTabView}) {
    pane->setMinimumSize(16, 16);
  }
  for (QSplitter* splitter : {m_outerSplitter, m_innerSplitter}) {
    // With collapsing off, a pane dragged small stops at its 16-pixel minimum instead of
    // vanishing.
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(4);
  }
  // Index 1 of the outer splitter is the inner splitter, since the tree was inserted before it.
  // Index 1 of the inner splitter is the SQL tabs. Growing the window therefore widens the right
  // side and heightens the SQL tabs.
  m_outerSplitter->setStretchFactor(1, 1);
  m_innerSplitter->setStretchFactor(1, 1);
  setCentralWidget(m_outerSplitter);
  // Views in the order the frame creates them: the tree first.
  m_document->AddView(m_treeView);
  m_document->AddView(m_resultView);
  m_document->AddView(m_funcTabView);
}

void CMainFrame::CreateCommands() {
  for (const CommandText& command : kCommandTexts) {
    m_router->AddCommand(command.id, command.label, command.prompt);
  }
  // One command may get several keys, as copy, paste, cut and undo do.
  for (const auto& [id, keys] : kAccelerators) {
    m_router->AddAccelerator(id, keys);
  }
  for (int id : {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}) {
    m_router->Action(id)->setCheckable(true);
  }
}

bool CMainFrame::CreateBars() {
  m_toolBar = new QToolBar(QString::fromUtf8("ツール バー"), this);
  m_toolBar->setObjectName("ToolBar128");
  m_toolBar->setIconSize(QSize(16, 16));
  m_toolBar->setMovable(true);
  // A zero becomes a separator; every other number gets its router action and its picture from
  // ToolBarImage.
  for (int id : kToolBarButtons) {
    if (id == 0) {
      m_toolBar->addSeparator();
      continue;
    }
    QAction* action = m_router->Action(id);
    action->setIcon(ToolBarImage(id));
    m_toolBar->addAction(action);
  }
  addToolBar(Qt::TopToolBarArea, m_toolBar);
  // The file menu's new SQL tab looks like the tool bar's.
  m_router->Action(ID_FILE_NEW_SQL)->setIcon(m_router->Action(ID_SQL_NEW)->icon());

  // The selector gets a row of its own, so its list keeps a usable width
  // beside a tool bar that already fills a 640-pixel window.
  addToolBarBreak(Qt::TopToolBarArea);
  m_selectorBar = new QToolBar(QString::fromUtf8("データベース"), this);
  m_selectorBar->setObjectName("DbSelectBar");
  m_selectorBar->addWidget(new QLabel(QString::fromUtf8("データベース"), m_selectorBar));
  m_selectorBar->addWidget(m_dbSelectBar);
  addToolBar(Qt::TopToolBarArea, m_selectorBar);
  // The selector's four controls are bound to their numbers, so their enabling goes through the
  // same update handlers as menu commands.
  for (int id : {IDC_DBSELECT_LIST, IDC_DBSELECT_SELECT, IDC_DBSELECT_MASTER, IDC_DBSELECT_REFRESH}) {
    m_router->BindControl(id, m_dbSelectBar->Control(id));
  }
  return m_toolBar != nullptr && m_dbSelectBar != nullptr;
}

void CMainFrame::CreateMenus() {
  auto addMenu = [this](const char* title) {
    QMenu* menu = menuBar()->addMenu(QString::fromUtf8(title));
    // Each top-level menu, and the export submenu below, has its command states refreshed just
    // before it opens, so its items show current availability.
    m_router->UpdateBeforeShowing(menu);
    return menu;
  };
  auto add = [this](QMenu* menu, std::initializer_list<int> ids) {
    for (int id : ids) {
      if (id == 0) {
        menu->addSeparator();
      } else {
        menu->addAction(m_router->Action(id));
      }
    }
  };
  QMenu* file = addMenu("ファイル(&F)");
  add(file, {ID_FILE_NEW_SQL, ID_FILE_OPEN_SQL, ID_SQL_SAVE, ID_SQL_SAVE_AS, ID_FILE_CLOSE_SQL, 0, ID_FILE_CONNECT,
             ID_FILE_DISCONNECT, 0, ID_SQL_EXECUTE, ID_SQL_STOP, 0});
  QMenu* exportMenu = file->addMenu(QString::fromUtf8("エクスポート(&E)"));
  m_router->UpdateBeforeShowing(exportMenu);
  add(exportMenu, {ID_EXPORT_CSV, ID_EXPORT_HTML});
  add(file, {0, ID_APP_EXIT});
  add(addMenu("編集(&E)"), {ID_EDIT_UNDO, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_EDIT_SELECT_ALL});
  add(addMenu("ツール(&T)"), {ID_TOOL_RESTORE_DB, ID_TOOL_BACKUP_DB, ID_TOOL_DROP_DB, 0, ID_TOOL_GENERATE_SQL, 0,
                             ID_TOOL_DROP_PROCEDURE, 0, ID_TOOL_SETTINGS, ID_TOOL_SQL_HISTORY});
  add(addMenu("表示(&V)"), {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, 0, ID_VIEW_REFRESH_ALL});
  add(addMenu("ヘルプ(&H)"), {ID_HELP, 0, ID_APP_ABOUT});
}

void CMainFrame::CreateStatusBar() {
  // Its progress bar shows how far a table export has come.
  auto* bar = new CProgressStatusBar(this);
  setStatusBar(bar);
  m_searchPane = new QLabel(bar);
  m_searchPane->setObjectName("59143");
  // The search pane stays at least as wide as kSearchPaneSizeText, so the status bar does not
  // shift as the search text changes.
  m_searchPane->setMinimumWidth(m_searchPane->fontMetrics().horizontalAdvance(QString::fromUtf8(kSearchPaneSizeText)));
  bar->AddPane(m_searchPane);
  // The lock-key panes: Qt cannot read the lock keys' states, so they show greyed.
  constexpr std::pair<int, const char*> kIndicators[] = {
      {ID_INDICATOR_KANA, "カナ"}, {ID_INDICATOR_CAPS, "CAP"}, {ID_INDICATOR_NUM, "NUM"}, {ID_INDICATOR_SCRL, "SCRL"}};
  for (const auto& [id, text] : kIndicators) {
    auto* pane = new QLabel(QString::fromUtf8(text), bar);
    // Each indicator pane is named by its indicator number.
    pane->setObjectName(QString::number(id));
    pane->setEnabled(false);
    bar->AddPane(pane);
  }
}

void CMainFrame::InstallHandlers() {
  CConnectionCommands& connection = *m_connection;
  SetCommandHandler(ID_FILE_CONNECT, [&connection] { connection.OnFileConnect(); });
  SetCommandHandler(ID_FILE_DISCONNECT, [&connection] { connection.OnFileDisconnect(); });
  SetCommandHandler(IDC_DBSELECT_SELECT, [&connection] { connection.OnDbSelect(); });
  SetCommandHandler(IDC_DBSELECT_MASTER, [&connection] { connection.OnDbMaster(); });
  SetCommandHandler(IDC_DBSELECT_REFRESH, [&connection] { connection.OnDbRefresh(); });
  SetCommandHandler(ID_SQL_NEW, [this] { m_document->UpdateAllViews(nullptr, HINT_NEW_SQL); });
  // The SQL tabs' file commands work from any pane, not only from the tabs.
  for (int id : {ID_FILE_NEW_SQL, ID_FILE_OPEN_SQL, ID_FILE_CLOSE_SQL, ID_SQL_SAVE, ID_SQL_SAVE_AS}) {
    SetCommandHandler(id, [this, id] { m_funcTabView->OnCommand(id); });
    SetUpdateHandler(id, [this](CommandState& state) { m_funcTabView->OnUpdateCommand(state); });
  }
  // Refresh-all runs the same code as the selector's list refresh button.
  SetCommandHandler(ID_VIEW_REFRESH_ALL, [&connection] { connection.OnDbRefresh(); });
  SetCommandHandler(ID_TOOL_SQL_HISTORY, [this] {
    CSqlHistoryDlg dialog(this, m_arrHistory);
    dialog.exec();
  });
  SetCommandHandler(ID_TOOL_SETTINGS, [this] {
    CSettingDlg dialog(m_app, this);
    dialog.exec();
  });
  // Stop acts on one task only, tried in this order: a tree export, then a result export, and the
  // SQL run only when neither export runs.
  SetCommandHandler(ID_SQL_STOP, [this] {
    if (m_treeView->IsExportRunning()) {
      m_treeView->StopExport();
    } else if (m_resultView->IsExportRunning()) {
      m_resultView->StopExport();
    } else {
      m_resultView->CancelSqlRun();
    }
  });
  SetCommandHandler(ID_HELP, [this] { OnHelp(); });
  CAdminCommands& admin = *m_admin;
  SetCommandHandler(ID_TOOL_BACKUP_DB, [&admin] { admin.OnBackupDatabase(); });
  SetCommandHandler(ID_TOOL_RESTORE_DB, [&admin] { admin.OnRestoreDatabase(); });
  SetCommandHandler(ID_TOOL_DROP_DB, [&admin] { admin.OnDropDatabase(); });
  SetCommandHandler(ID_TOOL_GENERATE_SQL, [this] { m_generator->OnGenerateSql(); });
  SetCommandHandler(ID_APP_EXIT, [this] { close(); });
  SetCommandHandler(ID_NEXT_PANE, [this] { OnNextPane(1); });
  SetCommandHandler(ID_PREV_PANE, [this] { OnNextPane(-1); });
  SetCommandHandler(ID_VIEW_TOOLBAR, [this] { m_toolBar->setVisible(!m_toolBar->isVisible()); });
  SetUpdateHandler(ID_VIEW_TOOLBAR, [this](CommandState& state) { state.SetCheck(m_toolBar->isVisible() ? 1 : 0); });
  SetCommandHandler(ID_VIEW_STATUS_BAR, [this] { statusBar()->setVisible(!statusBar()->isVisible()); });
  SetUpdateHandler(ID_VIEW_STATUS_BAR,
                   [this](CommandState& state) { state.SetCheck(statusBar()->isVisible() ? 1 : 0); });

  // For these thirteen commands, the enabled state comes from IsCommandAvailable, with its input
  // rebuilt from current state at every update.
  for (int id : {ID_FILE_CONNECT, ID_FILE_DISCONNECT, ID_TOOL_BACKUP_DB, ID_TOOL_RESTORE_DB, ID_TOOL_DROP_DB,
                 ID_TOOL_GENERATE_SQL, ID_VIEW_REFRESH_ALL, IDC_DBSELECT_LIST, IDC_DBSELECT_SELECT,
                 IDC_DBSELECT_MASTER, IDC_DBSELECT_REFRESH, ID_TOOL_SQL_HISTORY, ID_SQL_STOP}) {
    SetUpdateHandler(id, [this, id](CommandState& state) {
      // A command whose handler is not installed stays unavailable.
      const bool handled = id == IDC_DBSELECT_LIST || HasCommandHandler(id);
      state.Enable(handled && IsCommandAvailable(id, AvailabilityInput()));
    });
  }
}

void CMainFrame::AddLog(const char* text) {
  // A null text is logged as an empty line. The line reaches every view except the result view as
  // HINT_LOG, then goes to the message pane.
  const std::string line = text == nullptr ? std::string() : std::string(text);
  m_document->UpdateAllViews(m_resultView, HINT_LOG, &line);
  SetStatusMessage(line.c_str());
}

void CMainFrame::ShowQueryFields(const std::vector<ado::FieldInfo>& fields) {
  if (m_funcTabView != nullptr) m_funcTabView->ShowQueryFields(fields);
}

void CMainFrame::AddLog(unsigned stringId) { AddLog(LoadStringResource(stringId)); }

void CMainFrame::SetStatusMessage(const char* text) {
  const QString message = QString::fromUtf8(text == nullptr ? "" : text);
  if (message.isEmpty()) {
    statusBar()->clearMessage();
  } else {
    statusBar()->showMessage(message);
  }
  // The status bar is drawn at once rather than at the next paint event, so the text shows during
  // long work on this thread.
  statusBar()->repaint();
}

void CMainFrame::SetSearchText(const char* text) {
  if (m_searchPane == nullptr) return;
  if (text == nullptr || *text == '\0') {
    m_searchPane->clear();
  } else {
    // For example, "abc" shows as "Search : abc".
    m_searchPane->setText(QString::fromStdString(FormatText("Search : %s", text)));
  }
  m_searchPane->repaint();
}

// This is null if the status bar is of another class.
CProgressStatusBar* CMainFrame::ProgressStatusBar() const { return qobject_cast<CProgressStatusBar*>(statusBar()); }

std::string CMainFrame::StatusMessage() const { return statusBar()->currentMessage().toStdString(); }

// Empty before the status bar is made.
std::string CMainFrame::SearchText() const { return m_searchPane == nullptr ? "" : m_searchPane->text().toStdString(); }

// A null text is recorded as an empty one.
bool CMainFrame::AddHistory(const char* sql) { return AddSqlHistory(m_arrHistory, sql == nullptr ? "" : sql); }

bool CMainFrame::EndSqlRun() {
  // Completion-name reading is ended first, within kStopWait from now; then the result view's run
  // is stopped. If either one fails to end, the session is given up and false is returned.
  if (!CCompletionNames::EndReading(CWorkerThread::Clock::now() + CResultView::kStopWait)) {
    OnSqlRunAbandoned(kRunAbandonedText);
    return false;
  }
  if (m_resultView->StopSqlExecThread()) return true;
  OnSqlRunAbandoned(kRunAbandonedText);
  return false;
}

void CMainFrame::OnSqlRunAbandoned(const char* reason, vantrel::docview::View* sender) {
  // The old session stays with whoever still holds a shared pointer to it; the frame only switches
  // to a fresh one.
  RenewSession();
  // The saved login is emptied along with the session, and the views are then told of the
  // disconnect.
  CSettings& settings = m_app.Settings();
  settings.m_database.clear();
  settings.m_password.clear();
  settings.m_server.clear();
  settings.m_user.clear();
  m_document->UpdateAllViews(sender, HINT_DISCONNECT);
  m_document->SetTitle(CTolvaneDoc::kDisconnectedTitle);
  AddLog(reason);
}

void CMainFrame::RenewSession() {
  // The fresh session keeps the old one's ODBC type, so IsSqlServerLike keeps its answer for an
  // ODBC session.
  auto fresh = std::make_shared<CAdoDatabase>();
  fresh->Create();
  fresh->SetODBCType(m_database->GetODBCType());
  m_database = std::move(fresh);
}

bool CMainFrame::OnConnectionLost() { return m_connection->OnConnectionLost(); }

void CMainFrame::UpdateCommandStates() { m_router->UpdateCommandStates(); }

bool CMainFrame::IsBusy() const {
  // Completion-name reading counts as busy here, but OnIdleUpdate does not disable the panes for
  // it.
  return IsDbListWorkerRunning() || m_generator->IsHeld() || CCompletionNames::IsReading();
}

bool CMainFrame::IsDbListWorkerRunning() const {
  // A backup, restore, drop or table export under way holds the session like
  // a list worker; a result export keeps the frame as busy, since it reads
  // the grid that a run would refill.
  return m_connection->IsDbListHeld() || m_admin->IsServerStatementRunning() ||
         (m_treeView != nullptr && m_treeView->IsExportRunning()) ||
         (m_resultView != nullptr && m_resultView->IsExportRunning());
}

bool CMainFrame::IsSqlRunHeld() const { return m_resultView != nullptr && m_resultView->IsExecThreadHeld(); }

bool CMainFrame::ExecuteCommand(int id) { return m_router->Execute(id); }

bool CMainFrame::IsSqlServerLike() const {
  // For example, DB_ODBC with ODBC_MICROSOFT counts, while DB_ODBC with any other ODBC type does
  // not.
  const eDBType type = m_database->DBType();
  return type == DB_SQLSERVER || (type == DB_ODBC && m_database->GetODBCType() == ODBC_MICROSOFT);
}

CommandAvailabilityInput CMainFrame::AvailabilityInput() const {
  // A fresh snapshot is built at each update. exportRunning is true when either pane can still
  // stop its export.
  CommandAvailabilityInput input;
  input.dbListWorker = IsDbListWorkerRunning();
  input.generatorWorker = m_generator->IsHeld();
  input.connected = m_database->IsConnected();
  input.sqlServerLike = IsSqlServerLike();
  input.selectionMode = m_connection->IsDbSelectMode();
  input.title = m_document->GetTitle();
  input.sqlRunning = m_resultView->IsRunInProgress();
  input.exportRunning = m_treeView->CanStopExport() || m_resultView->CanStopExport();
  return input;
}

void CMainFrame::OnIdleUpdate() {
  // Every use of the session on this thread (tree, property pages, database
  // switch) and every worker's ends before a refresh of the command states:
  // one place notices a connection that one of them found gone.
  if (OnConnectionLost()) {
    // The disconnect changed the state, so command states are refreshed again, and pane enabling
    // waits for a later update.
    m_router->UpdateCommandStates();
    return;
  }
  // The completion names' short read leaves the panes as they are.
  const bool enable = !IsDbListWorkerRunning() && !m_generator->IsHeld();
  m_treeView->EnableTree(enable);
  m_resultView->EnableList(enable);
  m_funcTabView->EnableSqlTabs(enable);
}

void CMainFrame::OnHelp() {
  // A missing help file or viewer is not reported.
  vantrel::ui::ShellOpen(m_app.BaseFolder() + "Vantrel.chm");
}

void CMainFrame::OnNextPane(int step) {
  QWidget* panes[] = {m_treeView, m_resultView, m_funcTabView};
  // With the focus in the SQL tabs (2) and step 1, next is (3 % 3 + 3) % 3 = 0, the tree. From the
  // tree with step -1, next is (-1 % 3 + 3) % 3 = 2. With the focus outside all panes, current
  // stays -1 and the tree is chosen whatever the step.
  int current = -1;
  for (int i = 0; i < 3; ++i) {
    if (panes[i]->isAncestorOf(QApplication::focusWidget()) || panes[i] == QApplication::focusWidget()) current = i;
  }
  const int next = ((current < 0 ? 0 : current + step) % 3 + 3) % 3;
  // The pane's first control that takes the focus, or the pane itself.
  QWidget* target = panes[next];
  // findChildren searches all descendants, not only direct children. Visibility is judged relative
  // to the pane, so a pane's control can be picked even while the window itself is hidden.
  for (QWidget* child : panes[next]->findChildren<QWidget*>()) {
    if (child->focusPolicy() != Qt::NoFocus && child->isEnabled() && child->isVisibleTo(panes[next])) {
      target = child;
      break;
    }
  }
  target->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::UpdateCaption() {
  setWindowTitle(QString::fromStdString(m_document->FrameTitle(kProgramTitle)));
}

void CMainFrame::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Pane sizes are applied only at the first show, when the splitters have their laid-out size to
  // clamp against.
  if (!m_paneSizesApplied) {
    m_paneSizesApplied = true;
    ApplyPaneSizes();
  }
}

void CMainFrame::ApplyPaneSizes() {
  const CSettings& settings = m_app.Settings();
  // Stored sizes are cut to the pane, so a damaged settings file gives no
  // negative or overflowing sizes.
  const int width = m_outerSplitter->width();
  // For example, a width of 800 with a saved left width of 1200 gives 800 and 0, and a saved -5
  // gives 0 and 800.
  const int leftWidth = std::clamp(settings.m_leftWidth, 0, width);
  m_outerSplitter->setSizes({leftWidth, width - leftWidth});
  const int rightHeight = m_innerSplitter->height();
  const int resultHeight = std::clamp(settings.m_resultHeight, 0, rightHeight);
  m_innerSplitter->setSizes({resultHeight, rightHeight - resultHeight});
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // Once OnDestroy has run, later close requests are accepted at once without asking about unsaved
  // SQL again.
  if (m_destroyed) {
    event->accept();
    return;
  }
  // When the user keeps unsaved SQL, the close is cancelled, and nothing is saved or stopped.
  if (!m_funcTabView->CheckUnsavedSql()) {
    event->ignore();
    return;
  }
  SaveSqlHistory(SqlHistoryPath(m_app.BaseFolder()), m_arrHistory);
  // Views hear HINT_CLOSING after the history is saved and before any worker is stopped.
  m_document->UpdateAllViews(nullptr, HINT_CLOSING);
  OnDestroy();
  event->accept();
}

void CMainFrame::OnDestroy() {
  // This runs once, from closeEvent or from the destructor, whichever comes first.
  if (m_destroyed) return;
  m_destroyed = true;
  // The router is stopped before any worker or the session is touched.
  m_router->Stop();

  CSettings& settings = m_app.Settings();
  // The position is the frame's and the size the client area's, as the
  // window is placed at start. A maximised window keeps its normal client
  // rectangle, whose frame lies the frame's border further up and left.
  const bool maximised = isMaximized() || isFullScreen();
  // For example, with a border 8 pixels left of and 31 above the client area, a normal client
  // rectangle at (100,100) stores the origin (92,69).
  const QRect client = maximised ? normalGeometry() : geometry();
  const QPoint origin = maximised ? client.topLeft() - (geometry().topLeft() - frameGeometry().topLeft()) : pos();
  settings.m_posX = origin.x();
  settings.m_posY = origin.y();
  settings.m_width = client.width();
  settings.m_height = client.height();

  // Workers stop before the session they use is closed: they see the stop
  // flag at their next step, and the statement they wait on is cancelled.
  // One that is still not back after a short wait (its server no longer
  // answers) is given up with the session, so closing never hangs.
  m_stopping = true;
  // The SQL run, the name reading, the tree export and the three workers below all share this one
  // deadline, so their waits do not add up.
  const CWorkerThread::Clock::time_point deadline = CWorkerThread::Clock::now() + CResultView::kStopWait;
  // A false from any of these stops marks the session as given up, and it is then replaced instead
  // of closed.
  bool sessionGivenUp = !m_resultView->StopSqlExecThread(deadline);
  if (!CCompletionNames::EndReading(deadline)) sessionGivenUp = true;
  if (!m_treeView->EndExport(deadline)) sessionGivenUp = true;
  m_resultView->EndExport();
  // The list worker and the generator are only asked to stop here; their threads are waited for in
  // the loop below.
  m_connection->StopDbListThread();
  m_generator->StopGenerator();
  for (CWorkerThread* worker :
       {&m_admin->ServerStatementThread(), &m_generator->Thread(), &m_connection->DbListThread()}) {
    // A worker no longer held needs no waiting. For a held one, the session is cancelled every 50
    // ms in the background until the worker's ended flag is set or kStopWait passes, to break a
    // statement it waits on.
    if (!worker->IsHeld()) continue;
    // The cancel task holds its own shared pointer, so its session stays alive even when
    // RenewSession below replaces the frame's.
    const std::shared_ptr<CAdoDatabase> database = m_database;
    const auto cancelStopped = CWorkerThread::RepeatInBackground(
        [database] { database->Cancel(); }, worker->EndedFlag(), std::chrono::milliseconds(50), CResultView::kStopWait);
    // A worker back before the deadline is finished. One that is not back is abandoned, and the
    // session counts as given up.
    if (worker->WaitUntilEnded(deadline)) {
      worker->Finish();
      // Closing the session below must not meet a cancel still under way.
      vantrel::ui::WaitProcessingUiCalls([&cancelStopped] { return cancelStopped->load(); },
                                         CResultView::kStopWait);
    } else {
      worker->Abandon();
      sessionGivenUp = true;
    }
  }
  // The list worker's record goes with it, finished or given up.
  m_connection->OnDbListEnd();

  // Only a connected session is closed or replaced, and only then is the saved login cleared; an
  // unconnected session leaves the settings as they are.
  if (m_database->IsConnected()) {
    // A session given up stays with its worker, which frees it if it ever returns.
    if (sessionGivenUp) {
      RenewSession();
    } else {
      m_database->Close();
    }
    settings.m_database.clear();
    settings.m_password.clear();
    settings.m_user.clear();
    settings.m_server.clear();
  }
}
