#pragma once
// A running program for GUI tests: the application object on a temporary base
// folder, its main frame shown on the offscreen platform, dialogs answered
// through the seams, and the login dialog filled as a user fills it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "app/connection/LoginDlg.h"
#include "app/execution/ResultView.h"
#include "app/shell/MainFrame.h"
#include "app/shell/TolvaneApp.h"
#include "app/workspace/FuncTabView.h"
#include "app/workspace/SqlEditCtrl.h"
#include "app/shell/CommandIds.h"
#include "platform/docview/CommandRouter.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/RuntimeFolder.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"

namespace vantrel::test {

// What a user types into the login dialog.
struct LoginInput {
  int type = CLoginDlg::kTypeAccess;
  std::string server;
  std::string user;
  std::string password;
  std::string database;
  bool chooseDatabase = false;
  std::string odbcType;  // an entry of the back-end list, or empty for none
};

inline LoginInput FileLogin(std::string file, std::string password = {}, std::string user = {}) {
  LoginInput input;
  input.type = CLoginDlg::kTypeAccess;
  input.database = std::move(file);
  input.password = std::move(password);
  input.user = std::move(user);
  return input;
}

inline LoginInput OdbcLogin(std::string source, std::string user, std::string password, std::string database,
                            std::string odbcType = {}) {
  LoginInput input;
  input.type = CLoginDlg::kTypeOdbc;
  input.server = std::move(source);
  input.user = std::move(user);
  input.password = std::move(password);
  input.database = std::move(database);
  input.odbcType = std::move(odbcType);
  return input;
}

inline LoginInput ServerLogin(std::string server, std::string user, std::string password, std::string database,
                              bool chooseDatabase) {
  LoginInput input;
  input.type = CLoginDlg::kTypeSqlServer;
  input.server = std::move(server);
  input.user = std::move(user);
  input.password = std::move(password);
  input.database = std::move(database);
  input.chooseDatabase = chooseDatabase;
  return input;
}

// Points the program's base folder and its settings into folder.
inline void UseHome(ScopedEnvironment& env, const TempFolder& folder) {
  env.Set("VANTREL_HOME", folder.Path() + "/");
  env.Set("XDG_CONFIG_HOME", folder / "config");
}

// Starts the program on folder as its base, with its main frame; use it
// under ASSERT_NO_FATAL_FAILURE.
inline void StartProgram(std::unique_ptr<CTolvaneApp>& app, ScopedEnvironment& env, const TempFolder& folder) {
  QtTestApp::Create();
  UseHome(env, folder);
  app = std::make_unique<CTolvaneApp>(folder.Path() + "/");
  ASSERT_TRUE(app->InitInstance());
}

// The first SQL editor among the frame's tabs; null when it has none.
inline CSqlEditCtrl* FirstSqlEditor(CMainFrame& frame) {
  CFuncTabView* tabs = frame.FuncTabView();
  CSqlEditCtrl* editor = nullptr;
  for (int tab = 0; tab < tabs->TabCount() && editor == nullptr; ++tab) editor = tabs->SqlEdit(tab);
  return editor;
}

// Types text into the editor as a user does, one key at a time.
inline void TypeSql(CSqlEditCtrl* editor, const std::string& text) {
  editor->setFocus();
  QApplication::processEvents();
  QTest::keyClicks(editor, QString::fromStdString(text));
}

// Waits until the frame's run has been collected.
inline void WaitForRun(CMainFrame& frame, int timeoutMs) {
  QTRY_VERIFY_WITH_TIMEOUT(!frame.ResultView()->IsExecThreadHeld(), timeoutMs);
}

// Presses Enter with modifiers in the editor (Ctrl+Enter runs its text) and
// waits until the run has been collected.
inline void PressEnterAndWait(CMainFrame& frame, QWidget* editor, int timeoutMs,
                              Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
  QTest::keyClick(editor, Qt::Key_Return, modifiers);
  WaitForRun(frame, timeoutMs);
}

class FrameTest : public ::testing::Test {
 protected:
  // The execute event keeps the folder it first saw for the whole process:
  // a folder of one test would be gone for the next.
  static void SetUpTestSuite() { UseOwnRuntimeFolder(); }

  void SetUp() override {
    QtTestApp::Create();
    UseHome(m_env, m_temp);
  }

  void TearDown() override { Exit(); }

  // Starts the program: settings, frame, views.
  CMainFrame& Start() {
    m_app = std::make_unique<CTolvaneApp>(Base());
    EXPECT_TRUE(m_app->InitInstance());
    CMainFrame* frame = m_app->MainFrame();
    EXPECT_NE(frame, nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(frame));
    return *frame;
  }

  // Closes the window as the user does, then ends the program.
  void Close() {
    if (m_app != nullptr && m_app->MainFrame() != nullptr) m_app->MainFrame()->close();
  }
  void Exit() {
    if (m_app == nullptr) return;
    m_app->ExitInstance();
    m_app.reset();
  }

  CMainFrame& Frame() { return *m_app->MainFrame(); }
  std::string Base() const { return m_temp.Path() + "/"; }
  std::string Log() { return Frame().FuncTabView()->LogText(); }
  bool Run(int id) { return Frame().Router()->Execute(id); }
  bool Available(int id) { return Frame().Router()->QueryState(id).IsEnabled(); }

  // Fills the next login dialog with input and presses OK; a question about
  // saving the values as a login set is answered No. With cancel, the
  // dialog is cancelled instead.
  void AnswerLogin(const LoginInput& input, bool cancel = false) {
    m_loginSeen = false;
    QTimer::singleShot(0, [this, input, cancel] { FillLogin(input, cancel, 0); });
  }

  // Runs the connect command through a filled login dialog.
  bool Connect(const LoginInput& input) {
    AnswerLogin(input);
    const bool ran = Run(ID_FILE_CONNECT);
    EXPECT_TRUE(m_loginSeen);
    return ran;
  }

  // Processes events until done() or about ten seconds have passed.
  static bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
      QTest::qWait(10);
    }
    return done();
  }

  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& message : m_dialogs.Messages()) texts.push_back(message.text);
    return texts;
  }

  TempFolder m_temp;
  ScopedEnvironment m_env;
  ScriptedDialogs m_dialogs;
  std::unique_ptr<CTolvaneApp> m_app;
  bool m_loginSeen = false;
  // Server and user the last login dialog showed when it opened.
  std::pair<std::string, std::string> m_loginOffered;

 private:
  void FillLogin(const LoginInput& input, bool cancel, int attempt) {
    auto* dialog = dynamic_cast<CLoginDlg*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      if (attempt < 500) QTimer::singleShot(10, [=, this] { FillLogin(input, cancel, attempt + 1); });
      return;
    }
    m_loginSeen = true;
    m_loginOffered = {static_cast<QComboBox*>(dialog->Control(CLoginDlg::IDC_SERVER))->currentText().toStdString(),
                      static_cast<QComboBox*>(dialog->Control(CLoginDlg::IDC_USER))->currentText().toStdString()};
    if (cancel) {
      QTest::mouseClick(static_cast<QAbstractButton*>(dialog->Control(CLoginDlg::IDC_CANCEL)), Qt::LeftButton);
      return;
    }
    auto* type = static_cast<QComboBox*>(dialog->Control(CLoginDlg::IDC_DBTYPE));
    type->setFocus();
    while (type->currentIndex() < input.type) QTest::keyClick(type, Qt::Key_Down);
    while (type->currentIndex() > input.type) QTest::keyClick(type, Qt::Key_Up);
    static_cast<QComboBox*>(dialog->Control(CLoginDlg::IDC_SERVER))->setEditText(QString::fromStdString(input.server));
    static_cast<QComboBox*>(dialog->Control(CLoginDlg::IDC_USER))->setEditText(QString::fromStdString(input.user));
    static_cast<QLineEdit*>(dialog->Control(CLoginDlg::IDC_PASSWORD))->setText(QString::fromStdString(input.password));
    static_cast<QComboBox*>(dialog->Control(CLoginDlg::IDC_DATABASE))
        ->setEditText(QString::fromStdString(input.database));
    static_cast<QCheckBox*>(dialog->Control(CLoginDlg::IDC_DBSELECT))->setChecked(input.chooseDatabase);
    auto* odbc = static_cast<QComboBox*>(dialog->Control(CLoginDlg::IDC_ODBCTYPE));
    odbc->setCurrentIndex(input.odbcType.empty() ? -1 : odbc->findText(QString::fromStdString(input.odbcType)));
    m_dialogs.AnswerMessage(vantrel::ui::IDNO);  // do not save the values as a login set
    QTest::mouseClick(static_cast<QAbstractButton*>(dialog->Control(CLoginDlg::IDC_OK)), Qt::LeftButton);
    if (dialog->isVisible()) {
      ADD_FAILURE() << "the login dialog stayed open";
      dialog->reject();
    }
  }
};

}  // namespace vantrel::test
