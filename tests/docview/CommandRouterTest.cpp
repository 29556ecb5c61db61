/*
 * Tests how CommandRouter sends a command ID to the active view, then the frame, then the
 * application, and how update handlers on those CommandTargets set the enabled, checked and text
 * state that lands on QActions and bound buttons. The fixture gives the router a lambda that
 * returns m_activeView, so a test can move the focus by reassigning one pointer. Handle records
 * "name:id" in m_log, so each test compares the log with the route it expects. Tests that point
 * the router at local targets point it back at the fixture's targets before they end. The file
 * also covers label and key parsing in CommandLabel and a handler that destroys the router while
 * it runs.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionMenuItem>
#include <QTest>

#include "app/shell/CommandIds.h"
#include "platform/docview/CommandLabel.h"
#include "platform/docview/CommandRouter.h"
#include "platform/docview/CommandTarget.h"
#include "tests/support/QtTestApp.h"

namespace {

using vantrel::docview::CommandLabel;
using vantrel::docview::CommandRouter;
using vantrel::docview::CommandState;
using vantrel::docview::CommandTarget;

// Three targets in routing order; each records in the shared log which
// target ran which handler.
class CommandRouterTest : public ::testing::Test {
 protected:
  // The Qt application has to exist before any fixture builds its QMainWindow and QActions, so it
  // is created once for the whole suite.
  static void SetUpTestSuite() { vantrel::test::QtTestApp::Create(); }

  void SetUp() override {
    // The lambda reads m_activeView on each call, so reassigning the pointer changes the next
    // command's route; a null pointer means there is no active view.
    m_router.SetActiveViewSource([this] { return m_activeView; });
    m_router.SetFrame(&m_frame);
    m_router.SetApplication(&m_application);
  }

  void Handle(CommandTarget& target, const std::string& name, int id) {
    // The name and id are captured by value, so the handler's log entry does not depend on the
    // caller's strings.
    target.SetCommandHandler(id, [this, name, id] { m_log.push_back(name + ":" + std::to_string(id)); });
  }

  CommandTarget m_view;
  CommandTarget m_frame;
  CommandTarget m_application;
  CommandTarget* m_activeView = &m_view;
  QMainWindow m_window;
  // Declared after m_window, so the window is built first and the router is destroyed before it.
  // Accelerator-only actions are added to this window.
  CommandRouter m_router{&m_window};
  std::vector<std::string> m_log;
};

TEST_F(CommandRouterTest, CommandsGoToTheActiveViewThenTheFrameThenTheApplication) {
  struct Case {
    bool view, frame, application;
    const char* expected;  // who runs it, empty when nobody does
  };
  // The fourth case shows that the view wins even when the frame has no handler. The last case has
  // no handler anywhere, so Execute returns false and nothing is logged.
  const Case cases[] = {
      {true, true, true, "view"},
      {false, true, true, "frame"},
      {false, false, true, "application"},
      {true, false, true, "view"},
      {false, false, false, ""},
  };
  for (const Case& c : cases) {
    // Fresh targets for each case keep handlers from an earlier case out of the route.
    CommandTarget view, frame, application;
    m_activeView = &view;
    m_router.SetFrame(&frame);
    m_router.SetApplication(&application);
    if (c.view) Handle(view, "view", ID_EDIT_COPY);
    if (c.frame) Handle(frame, "frame", ID_EDIT_COPY);
    if (c.application) Handle(application, "application", ID_EDIT_COPY);
    m_router.AddCommand(ID_EDIT_COPY, "コピー(&C)\tCtrl+C");
    // Registering handlers logs nothing; the clear drops the previous case's entry, so each case
    // checks only its own run.
    m_log.clear();

    const bool handled = m_router.Execute(ID_EDIT_COPY);
    const std::string expected = c.expected;
    EXPECT_EQ(handled, !expected.empty()) << expected;
    EXPECT_EQ(m_log, expected.empty() ? std::vector<std::string>{}
                                      : std::vector<std::string>{expected + ":" + std::to_string(ID_EDIT_COPY)});
  }
  // The loop's targets are already destroyed here, so the router is pointed back at the fixture's
  // targets before teardown.
  m_activeView = &m_view;
  m_router.SetFrame(&m_frame);
  m_router.SetApplication(&m_application);
}

TEST_F(CommandRouterTest, TheActiveViewIsAskedAnewForEveryCommand) {
  CommandTarget tree;
  CommandTarget result;
  Handle(tree, "tree", ID_REFRESH_PANE);
  Handle(result, "result", ID_REFRESH_PANE);
  Handle(m_frame, "frame", ID_REFRESH_PANE);

  m_activeView = &tree;
  m_router.Execute(ID_REFRESH_PANE);
  m_activeView = &result;
  m_router.Execute(ID_REFRESH_PANE);
  // With no active view, the command falls through to the frame.
  m_activeView = nullptr;
  m_router.Execute(ID_REFRESH_PANE);
  // Handle writes the id in decimal, so these strings are the numeric value of ID_REFRESH_PANE.
  EXPECT_EQ(m_log, (std::vector<std::string>{"tree:32792", "result:32792", "frame:32792"}));
}

TEST_F(CommandRouterTest, UpdateHandlersDecideTheStateAndTheFirstOneWins) {
  // Each case gives the handlers a command has on the view and the frame:
  // 'c' command handler, 'E' update handler enabling, 'D' disabling, 'u' an
  // update handler that does not call Enable.
  struct Case {
    const char* view;
    const char* frame;
    bool enabled;
  };
  const Case cases[] = {
      {"", "", false},       // nobody handles it: disabled (the print button)
      {"", "c", true},       // a handler and no update handler: enabled
      {"D", "c", false},     // the view's update handler says no
      {"E", "", true},       // enabled by its update handler alone
      {"D", "E", false},     // the first update handler on the route wins
      {"E", "Dc", true},     //   also when it says yes
      {"u", "c", true},      // update handler silent on Enable: follows the command handler
      {"u", "", false},      //   none there: disabled
      {"", "uD", false},     // a later target's update handler still counts when earlier ones have none
  };
  for (const Case& c : cases) {
    CommandTarget view, frame;
    m_activeView = &view;
    m_router.SetFrame(&frame);
    m_router.SetApplication(nullptr);
    // Letters are applied in order, so "Dc" adds an update handler that disables and then a
    // command handler on the same target.
    const auto give = [](CommandTarget& target, const std::string& handlers) {
      for (char h : handlers) {
        if (h == 'c') target.SetCommandHandler(ID_FILE_PRINT, [] {});
        if (h == 'E') target.SetUpdateHandler(ID_FILE_PRINT, [](CommandState& s) { s.Enable(true); });
        if (h == 'D') target.SetUpdateHandler(ID_FILE_PRINT, [](CommandState& s) { s.Enable(false); });
        // 'u' sets only the check, which leaves the enabled state to the command handlers on the
        // route.
        if (h == 'u') target.SetUpdateHandler(ID_FILE_PRINT, [](CommandState& s) { s.SetCheck(0); });
      }
    };
    give(view, c.view);
    give(frame, c.frame);
    QAction* print = m_router.AddCommand(ID_FILE_PRINT, "印刷(&P)...\tCtrl+P");
    // States are computed here, and QueryState and the QAction must agree on the result.
    m_router.UpdateCommandStates();
    EXPECT_EQ(m_router.QueryState(ID_FILE_PRINT).IsEnabled(), c.enabled) << c.view << " / " << c.frame;
    EXPECT_EQ(print->isEnabled(), c.enabled) << c.view << " / " << c.frame;
  }
  m_activeView = &m_view;
  m_router.SetFrame(&m_frame);
  m_router.SetApplication(&m_application);
}

TEST_F(CommandRouterTest, DisabledCommandsDoNotRun) {
  bool connected = false;
  Handle(m_frame, "frame", ID_FILE_DISCONNECT);
  // connected is captured by reference, so the handler reads its current value each time Execute
  // asks for the state before running.
  m_frame.SetUpdateHandler(ID_FILE_DISCONNECT, [&connected](CommandState& s) { s.Enable(connected); });
  m_router.AddCommand(ID_FILE_DISCONNECT, "切断(&D)");

  EXPECT_FALSE(m_router.Execute(ID_FILE_DISCONNECT));
  connected = true;
  EXPECT_TRUE(m_router.Execute(ID_FILE_DISCONNECT));
  // Only the second Execute ran the handler, because the first found the command disabled.
  EXPECT_EQ(m_log, (std::vector<std::string>{"frame:32774"}));
}

TEST_F(CommandRouterTest, StatesAreRefreshedAfterEveryCommandAndOnTheTimer) {
  bool connected = false;
  m_frame.SetCommandHandler(ID_FILE_CONNECT, [&connected] { connected = true; });
  m_frame.SetUpdateHandler(ID_FILE_CONNECT, [&connected](CommandState& s) { s.Enable(!connected); });
  m_frame.SetCommandHandler(ID_FILE_DISCONNECT, [&connected] { connected = false; });
  m_frame.SetUpdateHandler(ID_FILE_DISCONNECT, [&connected](CommandState& s) { s.Enable(connected); });
  QAction* connect = m_router.AddCommand(ID_FILE_CONNECT, "接続(&C)\tCtrl+D", "DBと接続します。");
  QAction* disconnect = m_router.AddCommand(ID_FILE_DISCONNECT, "切断(&D)", "DBとの接続を切断します。");
  // The spy counts CommandStatesUpdated emissions, one for each refresh.
  QSignalSpy refreshed(&m_router, &CommandRouter::CommandStatesUpdated);

  // Through the action, as a menu or toolbar click would; the states follow
  // before any event is processed.
  m_router.UpdateCommandStates();
  // The connect handler sets connected to true, and the refresh after the command disables connect
  // and enables disconnect.
  connect->trigger();
  EXPECT_FALSE(connect->isEnabled());
  EXPECT_TRUE(disconnect->isEnabled());

  // A change made elsewhere (a worker's end, a view's state) shows once the
  // timer ticks.
  m_router.Start();
  EXPECT_TRUE(m_router.IsRunning());
  connected = false;
  // connected is changed directly, not through a command, so only a timer refresh can flip the
  // actions. qWaitFor runs the event loop so the timer can fire.
  EXPECT_TRUE(QTest::qWaitFor([&] { return connect->isEnabled() && !disconnect->isEnabled(); }, 5000));
  const auto ticks = refreshed.count();
  // More than two further emissions after the snapshot show the timer keeps ticking rather than
  // firing once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return refreshed.count() > ticks + 2; }, 5000));

  m_router.Stop();
  EXPECT_FALSE(m_router.IsRunning());
}

TEST_F(CommandRouterTest, CheckAndTextFromUpdateHandlersReachTheAction) {
  bool shown = true;
  m_frame.SetCommandHandler(ID_VIEW_TOOLBAR, [&shown] { shown = !shown; });
  m_frame.SetUpdateHandler(ID_VIEW_TOOLBAR, [&shown](CommandState& s) {
    // A check value of 1 makes the action checkable and checked.
    s.SetCheck(shown ? 1 : 0);
    s.SetText(shown ? "ツール バー(&T)" : "ツール バーを表示(&T)");
  });
  QAction* toolbar = m_router.AddCommand(ID_VIEW_TOOLBAR, "ツール バー(&T)");
  m_router.UpdateCommandStates();
  EXPECT_TRUE(toolbar->isCheckable());
  EXPECT_TRUE(toolbar->isChecked());
  EXPECT_TRUE(toolbar->isEnabled());

  // Triggering a checkable action flips it by itself; the handler's state wins.
  toolbar->trigger();
  EXPECT_FALSE(shown);
  // The handler set shown to false, and the refresh unchecked the action and switched its text to
  // the "show" wording.
  EXPECT_FALSE(toolbar->isChecked());
  EXPECT_EQ(toolbar->text().toStdString(), "ツール バーを表示(&T)");
}

// Reads the text a menu paints for an action, shortcut column included.
class InspectableMenu : public QMenu {
 public:
  // initStyleOption is protected in QMenu, so this subclass exposes the text a menu would paint
  // for an action.
  std::string PaintedText(QAction* action) {
    QStyleOptionMenuItem option;
    initStyleOption(&option, action);
    return option.text.toStdString();
  }
};

TEST_F(CommandRouterTest, LabelsGiveTextShortcutTextAndTipsWhileKeysComeFromAccelerators) {
  QAction* execute = m_router.AddCommand(ID_SQL_EXECUTE, "SQLの実行(&S)\tCtrl+Enter", "SQLを実行します");
  // The tip splits at the newline: the status tip takes the part before it and the tooltip the
  // part after. Without a second part, the tooltip falls back to the label without its mnemonic,
  // as the checks on execute show.
  QAction* connect = m_router.AddCommand(ID_FILE_CONNECT, "接続(&C)\tCtrl+D", "DBと接続します。\n接続");
  ASSERT_TRUE(m_router.AddAccelerator(ID_SQL_EXECUTE, "Ctrl+Enter"));
  ASSERT_TRUE(m_router.AddAccelerator(ID_NEXT_PANE, "F6"));

  EXPECT_EQ(execute->statusTip().toStdString(), "SQLを実行します");
  EXPECT_EQ(execute->toolTip().toStdString(), "SQLの実行");
  EXPECT_EQ(execute->iconText().toStdString(), "SQLの実行");
  EXPECT_EQ(connect->statusTip().toStdString(), "DBと接続します。");
  EXPECT_EQ(connect->toolTip().toStdString(), "接続");

  InspectableMenu menu;
  menu.addAction(execute);
  menu.addAction(connect);
  // The painted text keeps the tab and the shortcut column even for connect, which has no key
  // bound.
  EXPECT_EQ(menu.PaintedText(execute), "SQLの実行(&S)\tCtrl+Enter");
  EXPECT_EQ(menu.PaintedText(connect), "接続(&C)\tCtrl+D");

  // Ctrl+D is only written in the label: no key is bound to connecting.
  EXPECT_TRUE(connect->shortcuts().isEmpty());
  // "Ctrl+Enter" binds both the main Return key and the keypad Enter key.
  EXPECT_EQ(execute->shortcuts(),
            (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}));
  // An accelerator without a menu item still has an action, in the window.
  QAction* nextPane = m_router.Action(ID_NEXT_PANE);
  ASSERT_NE(nextPane, nullptr);
  EXPECT_EQ(nextPane->shortcut(), QKeySequence(Qt::Key_F6));
  EXPECT_TRUE(m_window.actions().contains(nextPane));
  // An unparsable key string makes AddAccelerator return false and creates no action.
  EXPECT_FALSE(m_router.AddAccelerator(ID_SQL_FORMAT, "Ctrl+Nonsense"));
  EXPECT_EQ(m_router.Action(ID_SQL_FORMAT), nullptr);
}

TEST_F(CommandRouterTest, AcceleratorKeysRunTheCommandInTheWindow) {
  m_router.AddCommand(ID_SQL_EXECUTE, "SQLの実行(&S)\tCtrl+Enter");
  m_router.AddAccelerator(ID_SQL_EXECUTE, "Ctrl+Enter");
  m_router.AddAccelerator(ID_EDIT_COPY, "Ctrl+C");
  m_router.AddAccelerator(ID_EDIT_COPY, "Ctrl+Insert");
  Handle(m_view, "view", ID_SQL_EXECUTE);
  Handle(m_view, "view", ID_EDIT_COPY);
  auto* focus = new QWidget(&m_window);
  m_window.setCentralWidget(focus);
  focus->setFocusPolicy(Qt::StrongFocus);
  m_window.show();
  m_window.activateWindow();
  // A window shortcut fires only while its window is active, so the key clicks below would be lost
  // without this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
  focus->setFocus();
  // A disabled action does not fire its shortcut, so the states are computed before any keys are
  // pressed.
  m_router.UpdateCommandStates();

  QTest::keyClick(focus, Qt::Key_Return, Qt::ControlModifier);
  QTest::keyClick(focus, Qt::Key_Insert, Qt::ControlModifier);
  QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
  // Both copy accelerators reach the view; the numbers are the command IDs written in decimal.
  EXPECT_EQ(m_log, (std::vector<std::string>{"view:32771", "view:57634", "view:57634"}));
}

TEST(CommandLabelTest, KeysOfTheAcceleratorTable) {
  struct Case {
    const char* keys;
    QList<QKeySequence> expected;
  };
  // "Enter" gives both Return keys. An empty string and a two-chord sequence both give no keys.
  const Case cases[] = {
      {"Ctrl+A", {QKeySequence(Qt::CTRL | Qt::Key_A)}},
      {"Shift+F5", {QKeySequence(Qt::SHIFT | Qt::Key_F5)}},
      {"Alt+Backspace", {QKeySequence(Qt::ALT | Qt::Key_Backspace)}},
      {"Shift+Del", {QKeySequence(Qt::SHIFT | Qt::Key_Delete)}},
      {"Shift+Ins", {QKeySequence(Qt::SHIFT | Qt::Key_Insert)}},
      {"Enter", {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}},
      {"", {}},
      {"Ctrl+A, Ctrl+B", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommandLabel::ParseKeys(c.keys), c.expected) << c.keys;
  }
}

TEST(CommandLabelTest, LabelsSplitIntoTextShortcutTextAndPlainText) {
  struct Case {
    const char* label;
    const char* text;
    const char* shortcut;
    const char* plain;
  };
  // The plain text drops a "(&X)" mnemonic suffix but keeps "(A)", which has no ampersand. A lone
  // '&' is removed and "&&" becomes a literal '&'.
  const Case cases[] = {
      {"全体を最新の情報に更新(&R)\tShift+F5", "全体を最新の情報に更新(&R)", "Shift+F5", "全体を最新の情報に更新"},
      {"すべて選択(A)\tCtrl+A", "すべて選択(A)", "Ctrl+A", "すべて選択(A)"},
      {"バージョン情報(&A)...", "バージョン情報(&A)...", "", "バージョン情報..."},
      {"&Save && Close", "&Save && Close", "", "Save & Close"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    const CommandLabel parsed = CommandLabel::Parse(c.label);
    EXPECT_EQ(parsed.text, c.text);
    EXPECT_EQ(parsed.shortcutText, c.shortcut);
    EXPECT_EQ(parsed.plainText, c.plain);
  }
}

TEST_F(CommandRouterTest, BoundControlsFollowTheStateAndButtonsRunTheCommand) {
  bool selectionMode = false;
  Handle(m_frame, "frame", IDC_DBSELECT_MASTER);
  m_frame.SetUpdateHandler(IDC_DBSELECT_MASTER, [&selectionMode](CommandState& s) { s.Enable(selectionMode); });
  QPushButton master("master(&m)");
  auto gone = std::make_unique<QPushButton>("gone");
  m_router.BindControl(IDC_DBSELECT_MASTER, &master);
  m_router.BindControl(IDC_DBSELECT_MASTER, gone.get());
  // The button is destroyed while still bound, so the refreshes below check that the router copes
  // with a control that is gone.
  gone.reset();

  m_router.UpdateCommandStates();
  EXPECT_FALSE(master.isEnabled());
  selectionMode = true;
  m_router.UpdateCommandStates();
  EXPECT_TRUE(master.isEnabled());
  // Clicking the enabled bound button runs the command through the route, which ends at the frame.
  QTest::mouseClick(&master, Qt::LeftButton);
  EXPECT_EQ(m_log, (std::vector<std::string>{"frame:1035"}));
}

TEST_F(CommandRouterTest, MenusRefreshBeforeTheyOpen) {
  bool selected = false;
  m_view.SetCommandHandler(ID_SQLFILE_DELETE, [] {});
  m_view.SetUpdateHandler(ID_SQLFILE_DELETE, [&selected](CommandState& s) { s.Enable(selected); });
  QAction* remove = m_router.AddCommand(ID_SQLFILE_DELETE, "SQLファイルを削除(&D)");
  QMenu popup;
  popup.addAction(remove);
  m_router.UpdateBeforeShowing(&popup);
  // This refresh runs while selected is false, so the action is disabled until aboutToShow
  // triggers the refresh registered above.
  m_router.UpdateCommandStates();
  selected = true;
  emit popup.aboutToShow();
  EXPECT_TRUE(remove->isEnabled());
}

TEST(CommandRouterLifetimeTest, AHandlerMayDestroyTheRouter) {
  vantrel::test::QtTestApp::Create();
  auto router = std::make_unique<CommandRouter>(nullptr);
  CommandTarget frame;
  // Resetting the unique_ptr destroys the router inside its own Execute. Execute must still return
  // true without touching its members afterwards.
  frame.SetCommandHandler(ID_APP_EXIT, [&router] { router.reset(); });
  router->SetFrame(&frame);
  router->AddCommand(ID_APP_EXIT, "アプリケーションの終了(&X)");
  EXPECT_TRUE(router->Execute(ID_APP_EXIT));
  EXPECT_EQ(router, nullptr);
}

}  // namespace
