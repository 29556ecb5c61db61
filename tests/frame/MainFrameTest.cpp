/*
 * Checks the main frame of the running program without a database connection. It covers the
 * first-start defaults, the menu labels and status prompts, the toolbar order, the shortcut keys,
 * and the log, status and search panes. It also covers worker messages, help, about and
 * new-instance commands, bar toggles, settings saved at exit, and pane focus cycling. Each test
 * uses FrameTest to start the program in a temporary base folder. Dialogs and shell opens are
 * answered and recorded by the scripted seams, so results are read from the frame, its router and
 * the files it writes.
 */
#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

#include "app/admin/GenerateSqlCommand.h"
#include "app/browser/TolvaneView.h"
#include "app/execution/MarkListCtrl.h"
#include "app/execution/ResultView.h"
#include "app/shell/AboutDlg.h"
#include "app/shell/Hints.h"
#include "app/shell/StringResources.h"
#include "app/shell/TolvaneDoc.h"
#include "platform/core/BaseFolder.h"
#include "platform/ui/UiThread.h"
#include "tests/frame/FrameTestSupport.h"
#include "tests/support/ReadFile.h"

namespace {

using vantrel::test::ReadFile;

using vantrel::test::FrameTest;

// A file counts as present when it can be opened for reading.
bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// The menu item of a command: its top-level menu's title and the action.
std::pair<std::string, QAction*> FindMenuItem(QMenuBar* bar, int id) {
  // Depth-first search through submenus; an item is matched by the command id stored in its data,
  // and separators are skipped.
  std::function<QAction*(QMenu*)> find = [&](QMenu* menu) -> QAction* {
    for (QAction* action : menu->actions()) {
      if (action->menu() != nullptr) {
        if (QAction* inner = find(action->menu())) return inner;
      } else if (!action->isSeparator() && action->data().toInt() == id) {
        return action;
      }
    }
    return nullptr;
  };
  for (QAction* top : bar->actions()) {
    // Returns the top-level menu's title with the item, since the label test checks which menu
    // holds each command.
    if (QAction* item = find(top->menu())) return {top->text().toStdString(), item};
  }
  // Not found: an empty title and null action, which the caller's ASSERT_NE catches.
  return {"", nullptr};
}

TEST_F(FrameTest, FirstStartUsesTheDefaultsAndWritesNothing) {
  CMainFrame& frame = Start();
  EXPECT_EQ(frame.pos(), QPoint(0, 0));
  EXPECT_EQ(frame.size(), QSize(640, 480));
  // Default splitter sizes apply when no settings file exists; the first pane sizes are 200 and
  // 280.
  EXPECT_EQ(frame.OuterSplitter()->sizes().first(), 200);
  EXPECT_EQ(frame.InnerSplitter()->sizes().first(), 280);
  EXPECT_EQ(frame.GetDocument()->GetTitle(), "切断");
  EXPECT_EQ(frame.windowTitle().toStdString(), "切断 - Vantrel");
  EXPECT_EQ(frame.SearchText(), "");
  CMarkListCtrl* list = frame.ResultView()->List();
  EXPECT_EQ(list->GetColumnCount(), 1);
  EXPECT_EQ(list->GetHeaderText(0), "データなし");
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_TRUE(frame.History().empty());
  // A first start only reads; neither the settings nor the database list file is created until
  // something is saved.
  EXPECT_FALSE(Exists(Base() + "Vantrel.ini"));
  EXPECT_FALSE(Exists(Base() + "DBList.dat"));

  AnswerLogin({}, /*cancel=*/true);
  EXPECT_TRUE(Run(ID_FILE_CONNECT));
  // With no settings, the login dialog offers "(local)" and "sa"; cancelling leaves the frame
  // disconnected.
  EXPECT_EQ(m_loginOffered, (std::pair<std::string, std::string>{"(local)", "sa"}));
  EXPECT_EQ(frame.GetDocument()->GetTitle(), "切断");
}

TEST_F(FrameTest, MenusCarryEveryLabelAndPrompt) {
  CMainFrame& frame = Start();
  struct Item {
    const char* menu;
    int id;
    const char* label;
    const char* prompt;
  };
  const Item items[] = {
      {"ファイル(&F)", ID_FILE_NEW_SQL, "新規SQL(&N)\tCtrl+N", "新しいSQLタブを開きます。"},
      {"ファイル(&F)", ID_FILE_OPEN_SQL, "SQLを開く(&O)...\tCtrl+O", "SQLファイルを新しいタブに開きます。"},
      {"ファイル(&F)", ID_SQL_SAVE, "SQLの保存(&S)\tCtrl+S", "SQLを保存します。"},
      {"ファイル(&F)", ID_SQL_SAVE_AS, "名前を付けてSQLを保存(&A)", "SQLに名前を付けて保存します。"},
      {"ファイル(&F)", ID_FILE_CLOSE_SQL, "SQLタブを閉じる(&W)\tCtrl+W", "手前のSQLタブを閉じます。"},
      {"ファイル(&F)", ID_FILE_CONNECT, "接続(&C)\tCtrl+D", "DBと接続します。"},
      {"ファイル(&F)", ID_FILE_DISCONNECT, "切断(&D)", "DBとの接続を切断します。"},
      {"ファイル(&F)", ID_SQL_EXECUTE, "SQLの実行(&S)\tCtrl+Enter", "SQLを実行します"},
      {"ファイル(&F)", ID_SQL_STOP, "SQLの実行を中止(&T)", "実行中のSQLを中止します"},
      {"ファイル(&F)", ID_EXPORT_CSV, "CSV形式でエクスポート(&C)", "選択したテーブルをCSV形式で出力"},
      {"ファイル(&F)", ID_EXPORT_HTML, "HTML形式でエクスポート(&H)", "選択したテーブルをHTML形式でエクスポート。"},
      {"ファイル(&F)", ID_APP_EXIT, "終了(&X)", nullptr},
      {"編集(&E)", ID_EDIT_UNDO, nullptr, nullptr},
      {"編集(&E)", ID_EDIT_CUT, nullptr, nullptr},
      {"編集(&E)", ID_EDIT_COPY, nullptr, nullptr},
      {"編集(&E)", ID_EDIT_PASTE, nullptr, nullptr},
      {"編集(&E)", ID_EDIT_SELECT_ALL, "すべて選択(A)\tCtrl+A", "すべて選択"},
      {"ツール(&T)", ID_TOOL_RESTORE_DB, "DBの復元(&R)", "バックアップファイルを指定し、DBを復元します。"},
      {"ツール(&T)", ID_TOOL_BACKUP_DB, "DBのバックアップ(&B)", "DBをバックアップします。"},
      {"ツール(&T)", ID_TOOL_DROP_DB, "DBの削除(&D)", "一覧からDBを選択して削除します。"},
      {"ツール(&T)", ID_TOOL_GENERATE_SQL, "DB再現SQL生成(&S)", "現在のDBを再現するSQL生成"},
      {"ツール(&T)", ID_TOOL_DROP_PROCEDURE, "選択したストアドプロシージャを削除(&S)", "選択したストアドプロシージャを削除"},
      {"ツール(&T)", ID_TOOL_SETTINGS, "設定(&C)", ""},
      {"ツール(&T)", ID_TOOL_SQL_HISTORY, "SQL履歴の表示(&H)", "SQL履歴の表示"},
      {"表示(&V)", ID_VIEW_TOOLBAR, nullptr, nullptr},
      {"表示(&V)", ID_VIEW_STATUS_BAR, nullptr, nullptr},
      {"表示(&V)", ID_VIEW_REFRESH_ALL, "全体を最新の情報に更新(&R)\tShift+F5", "全体を最新の情報に更新します。"},
      {"ヘルプ(&H)", ID_APP_ABOUT, "バージョン情報(&A)...", nullptr},
      {"ヘルプ(&H)", ID_HELP, "ヘルプ(&H)", "ヘルプを表示します。"},
  };
  for (const Item& item : items) {
    SCOPED_TRACE(item.id);
    const auto [menu, action] = FindMenuItem(frame.menuBar(), item.id);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(menu, item.menu);
    EXPECT_FALSE(action->text().isEmpty());
    // A null label or prompt means only the item's presence and non-empty text are checked; an
    // empty prompt string demands an empty status tip.
    if (item.label != nullptr) {
      EXPECT_EQ(action->text().toStdString(), item.label);
    }
    if (item.prompt != nullptr) {
      EXPECT_EQ(action->statusTip().toStdString(), item.prompt);
    }
  }
}

TEST_F(FrameTest, ToolBarButtonsInOrderWithPrintDisabled) {
  CMainFrame& frame = Start();
  std::vector<int> ids;
  // Separators are recorded as 0 so the order check covers where groups split.
  for (QAction* action : frame.ToolBar()->actions()) ids.push_back(action->isSeparator() ? 0 : action->data().toInt());
  const std::vector<int> expected = {ID_SQL_NEW, ID_SQL_SAVE, ID_SQL_SAVE_AS, 0, ID_FILE_CONNECT, ID_FILE_DISCONNECT,
                                     0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_VIEW_REFRESH_ALL, 0,
                                     ID_SQL_EXECUTE, ID_SQL_STOP, 0, ID_APP_NEW_INSTANCE, 0, ID_FILE_PRINT, 0,
                                     ID_APP_ABOUT};
  EXPECT_EQ(ids, expected);
  // Enabled flags are only brought up to date by this call; without it the checks below would read
  // stale states.
  frame.Router()->UpdateCommandStates();
  EXPECT_FALSE(frame.Router()->Action(ID_FILE_PRINT)->isEnabled());
  EXPECT_FALSE(frame.Router()->Action(ID_SQL_STOP)->isEnabled());  // nothing runs
  EXPECT_TRUE(frame.Router()->Action(ID_APP_ABOUT)->isEnabled());
  EXPECT_TRUE(frame.Router()->Action(ID_FILE_CONNECT)->isEnabled());
  EXPECT_FALSE(frame.Router()->Action(ID_FILE_DISCONNECT)->isEnabled());
  EXPECT_TRUE(frame.SelectorToolBar()->isVisible());
  EXPECT_EQ(frame.SelectorToolBar()->windowTitle().toStdString(), "データベース");
}

TEST_F(FrameTest, AcceleratorsReachTheirCommands) {
  CMainFrame& frame = Start();
  const std::pair<int, const char*> keys[] = {
      {ID_EDIT_SELECT_ALL, "Ctrl+A"}, {ID_EDIT_COPY, "Ctrl+C"},         {ID_FILE_NEW_SQL, "Ctrl+N"},
      {ID_FILE_OPEN_SQL, "Ctrl+O"},   {ID_SQL_FORMAT, "Ctrl+Q"},        {ID_SQL_SAVE, "Ctrl+S"},
      {ID_FILE_CLOSE_SQL, "Ctrl+W"},
      {ID_EDIT_PASTE, "Ctrl+V"},      {ID_EDIT_UNDO, "Alt+Backspace"},  {ID_EDIT_CUT, "Shift+Del"},
      {ID_REFRESH_PANE, "F5"},        {ID_VIEW_REFRESH_ALL, "Shift+F5"}, {ID_NEXT_PANE, "F6"},
      {ID_PREV_PANE, "Shift+F6"},     {ID_EDIT_COPY, "Ctrl+Ins"},       {ID_EDIT_PASTE, "Shift+Ins"},
      {ID_SQL_EXECUTE, "Ctrl+Return"}, {ID_SQL_EXECUTE, "Ctrl+Enter"},  {ID_EDIT_CUT, "Ctrl+X"},
      {ID_EDIT_UNDO, "Ctrl+Z"},
  };
  for (const auto& [id, key] : keys) {
    SCOPED_TRACE(key);
    QAction* action = frame.Router()->Action(id);
    ASSERT_NE(action, nullptr);
    // The key text is parsed the same portable way as the shortcuts, so "Ctrl+Return" and
    // "Ctrl+Enter" are distinct bindings of one command.
    EXPECT_TRUE(action->shortcuts().contains(QKeySequence(QString::fromLatin1(key))));
  }
  // The connect label names Ctrl+D, but no key is bound to it.
  EXPECT_TRUE(frame.Router()->Action(ID_FILE_CONNECT)->shortcuts().isEmpty());
}

TEST_F(FrameTest, LogStatusAndSearchPanes) {
  CMainFrame& frame = Start();
  frame.AddLog("一行目");
  EXPECT_EQ(frame.StatusMessage(), "一行目");
  // An empty line is still logged, as a bare CRLF, and it also clears the status.
  frame.AddLog("");
  EXPECT_EQ(frame.StatusMessage(), "");
  EXPECT_EQ(Log(), "一行目\r\n\r\n");

  frame.SetSearchText("AB");
  // The pane shows a prefix only when there is text; an empty search shows nothing.
  EXPECT_EQ(frame.SearchText(), "Search : AB");
  frame.SetSearchText("");
  EXPECT_EQ(frame.SearchText(), "");

  frame.SetStatusMessage("状態");
  EXPECT_EQ(frame.StatusMessage(), "状態");
  // A string resource id is resolved to its text before it is logged and shown.
  frame.AddLog(IDS_THREAD_CREATE_FAILED);
  EXPECT_EQ(frame.StatusMessage(), "スレッドの作成ができませんでした。");
}

TEST_F(FrameTest, WorkerMessagesReachTheLogOrTheStatus) {
  CMainFrame& frame = Start();
  const char text[] = "ワーカーから";
  // Only the log-text copy id is handled; the id 3 here leaves the log untouched.
  frame.OnCopyData(3, text, sizeof text);
  EXPECT_EQ(Log(), "");
  frame.OnCopyData(kCopyDataLogText, text, sizeof text);
  EXPECT_EQ(Log(), "ワーカーから\r\n");

  // Kind 0 updates only the status, while kind 1 appends to the log.
  frame.OnThreadMessage(0, "状態だけ");
  EXPECT_EQ(frame.StatusMessage(), "状態だけ");
  frame.OnThreadMessage(1, "ログへ");
  EXPECT_EQ(Log(), "ワーカーから\r\nログへ\r\n");

  // From another thread the sender waits until the line is in the log.
  std::atomic<bool> logged{false};
  std::thread worker([&] {
    SendLogText(&frame, "別スレッド");
    logged = true;
  });
  // The sender blocks until the UI thread appends its line, so the test thread must keep serving
  // UI calls until the flag is set, or both would wait forever.
  vantrel::ui::WaitProcessingUiCalls([&] { return logged.load(); });
  // Joined only after the line is logged, so the check below sees all three lines.
  worker.join();
  EXPECT_EQ(Log(), "ワーカーから\r\nログへ\r\n別スレッド\r\n");

  // The generator's end without a generator: the status says so all the same.
  bool shown = false;
  // Replaces the display hook so the test can see that it runs even with no generator.
  frame.Generator().m_showGeneratedSql = [&shown](CGenerateSqlCommand&) { shown = true; };
  frame.Generator().OnGenerateEnd();
  EXPECT_EQ(frame.StatusMessage(), "完了");
  EXPECT_TRUE(shown);
}

TEST_F(FrameTest, HelpOpensTheFileBesideTheProgramAndReportsNothing) {
  Start();
  // Whether the shell open succeeds or fails, the same help file is opened and no message box
  // follows.
  for (const bool opened : {true, false}) {
    m_dialogs.SetShellOpenResult(opened);
    EXPECT_TRUE(Run(ID_HELP));
  }
  EXPECT_EQ(m_dialogs.ShellOpened(), (std::vector<std::string>{Base() + "Vantrel.chm", Base() + "Vantrel.chm"}));
  EXPECT_TRUE(m_dialogs.Messages().empty());
}

TEST_F(FrameTest, AnotherCopyAndTheVersionDialog) {
  Start();
  EXPECT_TRUE(Run(ID_APP_NEW_INSTANCE));
  EXPECT_EQ(m_dialogs.ShellOpened(), std::vector<std::string>{vantrel::paths::ExecutablePath()});

  std::string caption;
  // Queued before Run because the about command blocks in the modal dialog; the timer finds the
  // dialog, reads its caption and closes it.
  QTimer::singleShot(0, [&caption] {
    FrameTest::WaitFor([] { return dynamic_cast<CAboutDlg*>(QApplication::activeModalWidget()) != nullptr; });
    auto* about = dynamic_cast<CAboutDlg*>(QApplication::activeModalWidget());
    if (about == nullptr) return;
    caption = about->windowTitle().toStdString();
    about->accept();
  });
  EXPECT_TRUE(Run(ID_APP_ABOUT));
  EXPECT_EQ(caption, "Tolvaneのﾊﾞｰｼﾞｮﾝ情報");
}

TEST_F(FrameTest, ViewCommandsToggleTheBars) {
  CMainFrame& frame = Start();
  EXPECT_TRUE(Run(ID_VIEW_TOOLBAR));
  EXPECT_FALSE(frame.ToolBar()->isVisible());
  // The router reports the toolbar's check state: 0 when hidden, 1 when shown.
  EXPECT_EQ(frame.Router()->QueryState(ID_VIEW_TOOLBAR).Check(), 0);
  EXPECT_TRUE(Run(ID_VIEW_STATUS_BAR));
  EXPECT_FALSE(frame.statusBar()->isVisible());
  EXPECT_TRUE(Run(ID_VIEW_TOOLBAR));
  EXPECT_TRUE(frame.ToolBar()->isVisible());
  EXPECT_EQ(frame.Router()->QueryState(ID_VIEW_TOOLBAR).Check(), 1);
}

TEST_F(FrameTest, CloseSavesHistoryAndEverySettingAtExit) {
  m_temp.AddFile("SQLHistory.dat", "select 1\r\nselect 2\r\n");
  CMainFrame& frame = Start();
  EXPECT_EQ(frame.History(), (std::vector<std::string>{"select 1", "select 2"}));
  // A statement with a line break is stored on one line: "select\r\n3" becomes "select 3" in the
  // file.
  EXPECT_TRUE(frame.AddHistory("select\r\n3"));
  frame.move(30, 40);
  frame.resize(800, 600);
  Close();
  EXPECT_FALSE(frame.isVisible());
  // The history file is written at close, and the settings file only once Exit runs.
  EXPECT_EQ(ReadFile(Base() + "SQLHistory.dat"), "select 1\r\nselect 2\r\nselect 3\r\n");
  Exit();
  const std::string ini = ReadFile(Base() + "Vantrel.ini");
  // Some lines are checked only by key, because their values depend on the splitter sizes.
  for (const char* line : {"POS_X=30\r\n", "POS_Y=40\r\n", "WIDTH=800\r\n", "HEIGHT=600\r\n", "LEFT_WIDTH=",
                           "RESULT_HEIGHT=", "LogTabActive=1\r\n", "InclimentalSearch=1\r\n", "USER=sa\r\n",
                           "SERVER=(local)\r\n"}) {
    EXPECT_NE(ini.find(line), std::string::npos) << line;
  }

  // The next start opens where the last one ended.
  CMainFrame& again = Start();
  // A second start in the same folder reads the saved position and size.
  EXPECT_EQ(again.pos(), QPoint(30, 40));
  EXPECT_EQ(again.size(), QSize(800, 600));
}

TEST_F(FrameTest, PaneSizesComeBackFromTheSettings) {
  // The section header must match the one the program reads; the sizes for both splitters come
  // from it.
  m_temp.AddFile("Vantrel.ini", "[Tolvane]\r\nWIDTH=900\r\nHEIGHT=700\r\nLEFT_WIDTH=250\r\nRESULT_HEIGHT=300\r\n");
  CMainFrame& frame = Start();
  EXPECT_EQ(frame.OuterSplitter()->sizes().first(), 250);
  EXPECT_EQ(frame.InnerSplitter()->sizes().first(), 300);
  Close();
  Exit();
  const std::string ini = ReadFile(Base() + "Vantrel.ini");
  // Sizes read at start are written back unchanged at exit.
  EXPECT_NE(ini.find("LEFT_WIDTH=250\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("RESULT_HEIGHT=300\r\n"), std::string::npos) << ini;
}

TEST_F(FrameTest, NewSqlReachesTheViewsAndNextPaneMovesTheFocus) {
  CMainFrame& frame = Start();
  struct Recorder : vantrel::docview::View {
    std::vector<int> hints;
    void OnUpdate(View*, int hint, const std::string*) override { hints.push_back(hint); }
  } recorder;
  frame.GetDocument()->AddView(&recorder);
  EXPECT_TRUE(Run(ID_SQL_NEW));
  EXPECT_EQ(recorder.hints, std::vector<int>{HINT_NEW_SQL});
  frame.AddLog("x");
  // Adding a log line broadcasts a log hint to every view, after the new-SQL hint.
  EXPECT_EQ(recorder.hints, (std::vector<int>{HINT_NEW_SQL, HINT_LOG}));
  frame.GetDocument()->RemoveView(&recorder);

  frame.activateWindow();
  // Focus changes only take effect on the active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  const std::vector<QWidget*> panes = {frame.TreeView(), frame.ResultView(), frame.FuncTabView()};
  auto focusedPane = [&panes]() -> int {
    for (int i = 0; i < 3; ++i) {
      if (panes[i]->isAncestorOf(QApplication::focusWidget())) return i;
    }
    return -1;
  };
  frame.TreeView()->Tree()->setFocus();
  ASSERT_EQ(focusedPane(), 0);
  // The three panes cycle: next from the last pane wraps to the tree, and previous from the tree
  // wraps to the last pane.
  for (const auto& [command, pane] : std::vector<std::pair<int, int>>{
           {ID_NEXT_PANE, 1}, {ID_NEXT_PANE, 2}, {ID_NEXT_PANE, 0}, {ID_PREV_PANE, 2}, {ID_PREV_PANE, 1}}) {
    EXPECT_TRUE(Run(command));
    EXPECT_EQ(focusedPane(), pane) << command;
  }
}

}  // namespace
