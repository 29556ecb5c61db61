// The SQL editor on the offscreen platform: running its text into the real
// main frame on a SQLite file, the enabled states, files, the close question,
// the keys and the completion list.

#include <algorithm>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>

#include "app/execution/MarkListCtrl.h"
#include "app/execution/ResultView.h"
#include "app/shell/CommandIds.h"
#include "app/shell/MainFrame.h"
#include "app/shell/TolvaneApp.h"
#include "app/workspace/FuncTabView.h"
#include "app/workspace/SqlEditCtrl.h"
#include "platform/docview/CommandRouter.h"
#include "app/workspace/SqlHighlighter.h"
#include "app/workspace/TemplateListCtrl.h"
#include "controls/EditorText.h"
#include "db/AdoDatabase.h"
#include "platform/core/ExecuteEvent.h"
#include "platform/core/TextCodec.h"
#include "platform/docview/CommandState.h"
#include "tests/editor/EditorTest.h"
#include "tests/frame/FrameTestSupport.h"
#include "tests/support/FolderFiles.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RuntimeFolder.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"
#include "tests/support/db/Backend.h"
#include "tests/support/db/MariaDbServer.h"
#include "tests/support/db/PgServer.h"
#include "tests/support/db/ScriptedProvider.h"

namespace {

using vantrel::test::Backend;
using vantrel::test::QtTestApp;
using vantrel::test::ScopedEnvironment;
using vantrel::test::ScriptedDialogs;
using vantrel::test::TempFolder;
using vantrel::test::WriteBytes;

// Members m_editor, m_temp and m_dialogs come from EditorTest, since none is declared here. Tests
// that need a main frame or a database call StartConnected. Tests that never call it use only the
// editor from EditorTest, and m_app then stays null.
class SqlEditCtrlTest : public vantrel::test::EditorTest {
 protected:
  // The base fixture is torn down first; ExitInstance runs only when a test created the program,
  // because m_app is null for the editor-only tests.
  void TearDown() override {
    EditorTest::TearDown();
    if (m_app) m_app->ExitInstance();
    m_app.reset();
  }

  // Starts the program with its main frame and connects it to a SQLite file
  // holding one small table, directly or through its ODBC driver, or to the
  // test PostgreSQL or MariaDB (false when there is none).
  bool StartConnected(Backend backend = Backend::SqliteFile) {
    // The program's folder is the temporary folder with a trailing slash. The save test relies on
    // this: its chooser opens in that folder's "sql" subfolder. InitInstance is an EXPECT, not an
    // ASSERT, so a failed start still reaches the connect below and is reported there as well.
    m_app = std::make_unique<CTolvaneApp>(m_temp.Path() + "/");
    EXPECT_TRUE(m_app->InitInstance());
    CAdoDatabase* session = Frame()->GetDatabase();
    if (backend == Backend::Postgres) {
      const auto server = vantrel::test::PgServer::FromEnvironment();
      // Returning before any connect lets a parameterised test skip when the environment names no
      // server; the MariaDB branch does the same.
      if (!server) return false;
      EXPECT_TRUE(session->ConnectODBC(server->OdbcConnectionString().c_str(), "", "", "")) << session->GetError();
    } else if (backend == Backend::MariaDb) {
      const auto server = vantrel::test::MariaDbServer::FromEnvironment();
      if (!server) return false;
      EXPECT_TRUE(session->ConnectODBC(server->OdbcConnectionString().c_str(), "", "", "")) << session->GetError();
    } else {
      // One fresh file per test, holding two rows. The second column's value 'a, b' holds a comma,
      // so the grid checks also show that a value is never split at a comma.
      const std::string file = m_temp / "data.db";
      sqlite3* db = nullptr;
      EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
      // The statement's result is not checked; a failure surfaces later as a failed connect or an
      // empty grid.
      sqlite3_exec(db, "CREATE TABLE t (id integer, name text); INSERT INTO t VALUES (1, 'a, b'), (2, 'c');", nullptr,
                   nullptr, nullptr);
      sqlite3_close(db);
      // The direct SQLite case goes through ConnectAccess with a provider string; the other case
      // opens the same file through the SQLite3 ODBC driver.
      if (backend == Backend::SqliteFile) {
        EXPECT_TRUE(session->ConnectAccess(file.c_str(), "Microsoft.Jet.OLEDB.4.0")) << session->GetError();
      } else {
        const std::string odbc = "driver={SQLite3};Database=" + file + ";";
        EXPECT_TRUE(session->ConnectODBC(odbc.c_str(), "", "", "")) << session->GetError();
      }
    }
    // Activating the window and focusing the editor makes later QTest key events reach m_editor
    // rather than another widget.
    m_editor->activateWindow();
    m_editor->setFocus();
    // Every branch ends here. A failed connect on a local file also returns false, but most tests
    // ignore the result and fail on their own checks instead.
    return session->IsConnected();
  }

  CMainFrame* Frame() const { return m_app->MainFrame(); }
  // The result view's list, where a finished run puts its rows; Column reads it.
  CMarkListCtrl* Grid() const { return Frame()->ResultView()->List(); }
  // Blocks until the frame's current run has finished, for at most 30 seconds.
  void WaitIdle() { vantrel::test::WaitForRun(*Frame(), 30000); }
  // Ctrl+Enter (the whole text) or Ctrl+Shift+Enter (the statement), then the
  // run collected.
  void Run(Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    // With the default modifier this is Ctrl+Enter. The helper presses Enter on the editor and
    // waits up to 30 seconds for the run, so callers can read the grid straight after.
    vantrel::test::PressEnterAndWait(*Frame(), m_editor.get(), 30000, modifiers);
  }
  // Reads one column of every row in the result grid, top to bottom; the vector is empty when the
  // run produced no rows or failed.
  std::vector<std::string> Column(int column) const {
    std::vector<std::string> values;
    for (int r = 0; r < Grid()->GetItemCount(); ++r) values.push_back(Grid()->GetItemText(r, column));
    return values;
  }

  void Type(const char* text) { QTest::keyClicks(m_editor.get(), QString::fromUtf8(text)); }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(m_editor.get(), key, modifiers);
  }
  // Asks the editor itself rather than the router. The EXPECT checks that the editor handles the
  // id at all, so an unhandled command shows up as a failure and not as a plain false.
  bool Enabled(int id) {
    vantrel::docview::CommandState state(id);
    EXPECT_TRUE(m_editor->OnUpdateCommand(state));
    return state.IsEnabled();
  }
  // The modified flag is cleared so that each test starts from unmodified text. Tests that need
  // modified text type one more character after calling this, as the save tests do.
  void SetText(const char* text) {
    m_editor->setPlainText(QString::fromUtf8(text));
    m_editor->moveCursor(QTextCursor::End);
    m_editor->SetModified(false);
  }
  // Positions count characters in the editor's plain text, with each line break counting as one.
  void PlaceCaret(int position) {
    QTextCursor cursor = m_editor->textCursor();
    cursor.setPosition(position);
    m_editor->setTextCursor(cursor);
  }

  std::unique_ptr<CTolvaneApp> m_app;
};

// ---- running ------------------------------------------------------------

TEST_F(SqlEditCtrlTest, CtrlEnterRunsTheWholeTextIntoTheResultGrid) {
  // The default back end: the local SQLite file through ConnectAccess.
  StartConnected();
  SetText("SELECT id, name\nFROM t\nORDER BY id");
  // The caret sits inside the first line, yet Ctrl+Enter still sends all three lines.
  PlaceCaret(3);
  Key(Qt::Key_Return, Qt::ControlModifier);
  // The history gets the text at the moment of the key press, before WaitIdle, so it is checked
  // first.
  ASSERT_EQ(Frame()->History().size(), 1u);
  EXPECT_EQ(Frame()->History().back().rfind("SELECT id, name", 0), 0u);
  WaitIdle();
  // Each line break reaches the run as " \r\n": three lines give two such breaks.
  EXPECT_EQ(Frame()->ResultView()->LastSelect(), "SELECT id, name \r\nFROM t \r\nORDER BY id");
  EXPECT_EQ(Column(1), (std::vector<std::string>{"a, b", "c"}));
  // The text itself is left as it was.
  EXPECT_EQ(m_editor->Text(), "SELECT id, name\nFROM t\nORDER BY id");
}

// Statements are split at ';' and at blank lines; a ';' inside a quoted literal does not split.
TEST_F(SqlEditCtrlTest, CtrlShiftEnterRunsTheSelectionOrTheStatementAtTheCaret) {
  StartConnected();
  SetText("SELECT id FROM t WHERE id = 1;\nSELECT name FROM t WHERE id = 2;\n\nSELECT 'x;y'");
  // The caret in the second statement.
  PlaceCaret(35);
  Run(Qt::ControlModifier | Qt::ShiftModifier);
  // The statement is taken without its terminating ';'.
  EXPECT_EQ(Frame()->History().back(), "SELECT name FROM t WHERE id = 2");
  EXPECT_EQ(Column(0), (std::vector<std::string>{"c"}));

  // A selection wins over the statement; its line breaks are sent as " \r\n".
  QTextCursor cursor = m_editor->textCursor();
  cursor.setPosition(0);
  // Anchor at 0 and position at 9 select exactly "SELECT id", the first nine characters.
  cursor.setPosition(9, QTextCursor::KeepAnchor);  // "SELECT id"
  m_editor->setTextCursor(cursor);
  Type("");
  Run(Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Column(0), (std::vector<std::string>{}));  // "SELECT id" alone fails: no such column

  // The statement after a blank line holds a ';' inside its literal.
  PlaceCaret(static_cast<int>(m_editor->toPlainText().size()));
  Run(Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Column(0), (std::vector<std::string>{"x;y"}));
}

// No text: Ctrl+Enter adds nothing to the history and execute reports disabled.
TEST_F(SqlEditCtrlTest, NothingRunsFromAnEmptyOrReadOnlyEditor) {
  StartConnected();
  const std::size_t before = Frame()->History().size();
  Key(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(Frame()->History().size(), before);
  EXPECT_FALSE(Enabled(ID_SQL_EXECUTE));

  SetText("SELECT 1, 2 FROM t WHERE a = 1 AND b = 2");
  // A read-only editor ignores both Ctrl+Enter and Ctrl+Q. The history size and the text are the
  // same as before, and format and paste are disabled too.
  m_editor->setReadOnly(true);
  Key(Qt::Key_Return, Qt::ControlModifier);
  Key(Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(Frame()->History().size(), before);
  EXPECT_EQ(m_editor->Text(), "SELECT 1, 2 FROM t WHERE a = 1 AND b = 2");
  EXPECT_FALSE(Enabled(ID_SQL_EXECUTE));
  EXPECT_FALSE(Enabled(ID_SQL_FORMAT));
  EXPECT_FALSE(Enabled(ID_EDIT_PASTE));
}

// Setting the platform's execute event makes the editor report execute disabled. Calling OnCommand
// directly still appends the text to the history, which the size check shows.
TEST_F(SqlEditCtrlTest, ARunInProgressDisablesExecuteButTheHistoryStillGetsTheText) {
  StartConnected();
  SetText("SELECT 1");
  EXPECT_TRUE(Enabled(ID_SQL_EXECUTE));
  ASSERT_TRUE(vantrel::platform::ExecuteEvent().Set());
  EXPECT_FALSE(Enabled(ID_SQL_EXECUTE));
  const std::size_t before = Frame()->History().size();
  m_editor->OnCommand(ID_SQL_EXECUTE);
  // The event is reset before the checks, so the final Enabled call sees execute available again.
  vantrel::platform::ExecuteEvent().Reset();
  EXPECT_EQ(Frame()->History().size(), before + 1);
  EXPECT_TRUE(Enabled(ID_SQL_EXECUTE));
}

// ---- enabled states and edit keys ----------------------------------------

TEST_F(SqlEditCtrlTest, CopyAndCutFollowTheSelectionAndKeysReachTheClipboard) {
  // This test uses the editor alone; no program or database is started.
  SetText("SELECT name FROM t");
  EXPECT_FALSE(Enabled(ID_EDIT_COPY));
  EXPECT_FALSE(Enabled(ID_EDIT_CUT));
  EXPECT_TRUE(Enabled(ID_EDIT_SELECT_ALL));
  EXPECT_TRUE(Enabled(ID_EDIT_PASTE));
  // Undo is unavailable right after SetText, so the later check shows that the cut created the
  // first undo step.
  EXPECT_FALSE(Enabled(ID_EDIT_UNDO));

  Key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_TRUE(Enabled(ID_EDIT_COPY));
  EXPECT_TRUE(Enabled(ID_EDIT_CUT));
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } copies[] = {{Qt::Key_C, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ControlModifier}};
  for (const Case& c : copies) {
    // The clipboard is cleared before each key, so the check sees what that key copied and not
    // what the previous one left.
    vantrel::ui::SetClipboardText("");
    Key(c.key, c.modifiers);
    EXPECT_EQ(m_dialogs.ClipboardText(), "SELECT name FROM t");
  }
  // Shift+Delete cuts: the text moves to the clipboard and the editor is left empty.
  Key(Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_EQ(m_dialogs.ClipboardText(), "SELECT name FROM t");
  EXPECT_EQ(m_editor->Text(), "");
  EXPECT_TRUE(Enabled(ID_EDIT_UNDO));
  // Alt+Backspace undoes the cut.
  Key(Qt::Key_Backspace, Qt::AltModifier);
  EXPECT_EQ(m_editor->Text(), "SELECT name FROM t");
  m_editor->moveCursor(QTextCursor::End);
  // Shift+Insert and Ctrl+V both paste at the end, adding two copies to the restored text, three
  // in all.
  Key(Qt::Key_Insert, Qt::ShiftModifier);
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(m_editor->Text(), "SELECT name FROM tSELECT name FROM tSELECT name FROM t");

  // Read-only: copy still works, cut does not.
  SetText("abc");
  m_editor->setReadOnly(true);
  m_editor->selectAll();
  EXPECT_TRUE(Enabled(ID_EDIT_COPY));
  EXPECT_FALSE(Enabled(ID_EDIT_CUT));
  // Ctrl+X on read-only text leaves it unchanged, matching the disabled cut state.
  Key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(m_editor->Text(), "abc");
}

// Formatting is a single undo step: one Ctrl+Z brings back the whole original line.
TEST_F(SqlEditCtrlTest, CtrlQFormatsAsOneUndoStep) {
  SetText("SELECT a, b FROM t WHERE s = 'x, y' AND c = 1");
  Key(Qt::Key_Q, Qt::ControlModifier);
  // Breaks go after each comma of the select list and before FROM, WHERE and AND. The comma inside
  // 'x, y' causes no break, so the result is 5 lines.
  EXPECT_EQ(m_editor->Text(), "SELECT a,\n b\nFROM t\nWHERE s = 'x, y'\nAND c = 1");
  EXPECT_EQ(m_editor->blockCount(), 5);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(m_editor->Text(), "SELECT a, b FROM t WHERE s = 'x, y' AND c = 1");
}

// After "FROM t", Enter copies its four spaces of indentation onto the new line.
TEST_F(SqlEditCtrlTest, EnterKeepsTheIndentationOfTheLine) {
  SetText("SELECT a\n    FROM t");
  Key(Qt::Key_Return);
  Type("WHERE");
  EXPECT_EQ(m_editor->Text(), "SELECT a\n    FROM t\n    WHERE");
  // Breaking inside the indentation repeats only what is left of the caret.
  PlaceCaret(11);
  Key(Qt::Key_Return);
  EXPECT_EQ(m_editor->Text(), "SELECT a\n  \n    FROM t\n    WHERE");
}

// The test drives the editor inside the real workspace tab. Commands go through the frame's
// router, not straight to the editor.
TEST_F(SqlEditCtrlTest, TheWorkspaceHandsMenuCommandsToItsSqlEditor) {
  StartConnected();
  CFuncTabView* workspace = Frame()->FuncTabView();
  ASSERT_GT(workspace->TabCount(), CFuncTabView::kFirstSqlTab);
  workspace->SelectTab(CFuncTabView::kFirstSqlTab);
  auto* editor = workspace->SqlEdit(workspace->CurTab());
  ASSERT_NE(editor, nullptr);
  Frame()->activateWindow();
  editor->setFocus();
  QApplication::processEvents();
  QTest::keyClicks(editor, "SELECT name FROM t WHERE id = 2");
  auto* router = Frame()->Router();
  // Typed text enables execute. Copy stays disabled until the select-all below gives a selection.
  EXPECT_TRUE(router->QueryState(ID_SQL_EXECUTE).IsEnabled());
  EXPECT_FALSE(router->QueryState(ID_EDIT_COPY).IsEnabled());
  editor->selectAll();
  EXPECT_TRUE(router->QueryState(ID_EDIT_COPY).IsEnabled());
  EXPECT_TRUE(router->Execute(ID_SQL_EXECUTE));
  WaitIdle();
  EXPECT_EQ(Column(0), (std::vector<std::string>{"c"}));
  // Clears the modified flag the typing set, so the editor holds no unsaved text when the program
  // ends.
  editor->SetModified(false);
}

// The log tab's widget is a CSqlEditCtrl as well, but none of the run or format keys change its
// text or the history.
TEST_F(SqlEditCtrlTest, TheLogTabNeitherRunsNorReformatsItsText) {
  StartConnected();
  auto* log = qobject_cast<CSqlEditCtrl*>(Frame()->FuncTabView()->LogEdit());
  ASSERT_NE(log, nullptr);
  Frame()->AddLog("SELECT id, name FROM t WHERE id = 1 AND name = 'a'");
  const std::string before = log->Text();
  const std::size_t history = Frame()->History().size();
  Frame()->FuncTabView()->SelectTab(CFuncTabView::kLogTab);
  Frame()->activateWindow();
  log->setFocus();
  QTest::keyClick(log, Qt::Key_Return, Qt::ControlModifier);
  QTest::keyClick(log, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(log, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(log->Text(), before);
  EXPECT_EQ(Frame()->History().size(), history);
  // Even with the log focused, the router reports execute and format as disabled.
  EXPECT_FALSE(Frame()->Router()->QueryState(ID_SQL_EXECUTE).IsEnabled());
  EXPECT_FALSE(Frame()->Router()->QueryState(ID_SQL_FORMAT).IsEnabled());
}

// Closing the frame with unsaved SQL first asks the frame's own question. Only after OK does the
// editor ask about its own text.
TEST_F(SqlEditCtrlTest, EndingTheProgramAsksAboutUnsavedSql) {
  StartConnected();
  auto* editor = Frame()->FuncTabView()->SqlEdit(CFuncTabView::kFirstSqlTab);
  ASSERT_NE(editor, nullptr);
  editor->setPlainText("SELECT 1");
  const std::string question =
      "保存されていないSQLがありますが、終了しますか？\n(保存されていないSQLは終了時に保存確認ダイアログが表示されます。)";
  // Cancel keeps the program and the text.
  m_dialogs.AnswerMessage(vantrel::ui::IDCANCEL);
  // Cancel makes close() return false; the frame stays visible and the editor's text is kept.
  EXPECT_FALSE(Frame()->close());
  EXPECT_TRUE(Frame()->isVisible());
  EXPECT_EQ(editor->Text(), "SELECT 1");
  ASSERT_EQ(m_dialogs.Messages().size(), 1u);
  EXPECT_EQ(m_dialogs.Messages()[0].text, question);

  // OK, then the editor's own question: Yes saves the text.
  m_dialogs.AnswerMessage(vantrel::ui::IDOK);
  m_dialogs.AnswerMessage(vantrel::ui::IDYES);
  m_dialogs.AnswerFile(m_temp / "kept.sql");
  EXPECT_TRUE(Frame()->close());
  EXPECT_EQ(vantrel::test::ReadFile(m_temp / "kept.sql"), "SELECT 1");
  // No scripted answer is left over, so each queued dialog was actually shown.
  EXPECT_EQ(m_dialogs.Pending(), 0);
}

// ---- files --------------------------------------------------------------

TEST_F(SqlEditCtrlTest, SaveAsksForAPathOnceAndWritesCp932WithCrLf) {
  // Typing a space after SetText marks the text modified. That space is why both expected file
  // contents end in " " and later in " x".
  SetText("SELECT '日本語'\nFROM t");
  Type(" ");
  EXPECT_TRUE(m_editor->IsModified());
  const std::string path = m_temp / "q.sql";
  m_dialogs.AnswerFile(path);
  // Without a path yet, saving opens the chooser exactly once. The chosen path becomes the
  // editor's file path, and the modified flag is cleared.
  EXPECT_TRUE(m_editor->SaveFile(false));
  EXPECT_FALSE(m_editor->IsModified());
  EXPECT_EQ(m_editor->GetFilePath(), path);
  ASSERT_EQ(m_dialogs.FileChoosers().size(), 1u);
  const auto request = m_dialogs.FileChoosers()[0];
  EXPECT_TRUE(request.save);
  EXPECT_EQ(request.initialFolder, m_temp.Path() + "/sql");
  EXPECT_EQ(request.defaultExtension, "sql");
  ASSERT_EQ(request.filters.size(), 3u);
  EXPECT_EQ(request.filters[0].description, "SQL形式(*.sql)");
  // The expected bytes write the line break as "\r\n" and keep the typed trailing space.
  EXPECT_EQ(vantrel::test::ReadFile(path), "SELECT '\x93\xfa\x96\x7b\x8c\xea'\r\nFROM t ");

  // A second save goes to the same file without asking.
  Type("x");
  // Once a path is known, a second save writes to it directly and opens no chooser.
  EXPECT_TRUE(m_editor->SaveFile(false));
  EXPECT_EQ(m_dialogs.FileChoosers().size(), 1u);
  EXPECT_EQ(vantrel::test::ReadFile(path), "SELECT '\x93\xfa\x96\x7b\x8c\xea'\r\nFROM t x");

  // Read back: the same text plus one line break.
  CSqlEditCtrl other;
  ASSERT_TRUE(other.LoadFile(path));
  // Loading adds one "\n" after the last line, as the load cases below also show.
  EXPECT_EQ(other.Text(), m_editor->Text() + "\n");
  EXPECT_FALSE(other.IsModified());
  EXPECT_EQ(other.GetFilePath(), path);
}

TEST_F(SqlEditCtrlTest, CancelledChooserSavesNothing) {
  SetText("SELECT 1");
  Type(" ");
  // A nullopt answer cancels the chooser.
  m_dialogs.AnswerFile(std::nullopt);
  EXPECT_FALSE(m_editor->SaveFile(false));
  // A cancelled chooser is not a failed save: LastSaveFailed stays false, which tells a cancel
  // apart from a write error.
  EXPECT_FALSE(m_editor->LastSaveFailed());
  EXPECT_TRUE(m_editor->IsModified());
  EXPECT_EQ(m_editor->GetFilePath(), "");
}

TEST_F(SqlEditCtrlTest, AFailedWriteKeepsTheOldFileAndTheModifiedFlag) {
  const std::string path = m_temp / "q.sql";
  WriteBytes(path, "OLD");
  SetText("SELECT a_long_enough_text FROM t");
  Type(" ");
  m_dialogs.AnswerFile(path);
  {
    // A file size limit makes the write fail half-way, as a full disk does,
    // whatever the rights of the user running the test.
    rlimit saved{};
    // The current limits are saved first, so they can be restored even though the save in between
    // fails.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored so that writing past the limit fails with an error instead of ending the
    // test process.
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // An 8-byte limit is shorter than the text, so the write stops partway through.
    small.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_FALSE(m_editor->SaveFile(true));
    // Limits and signal handling are restored before any further assertion, so later saves and the
    // following tests write normally.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
  }
  EXPECT_TRUE(m_editor->LastSaveFailed());
  EXPECT_TRUE(m_editor->IsModified());
  // After the failed write, the file still holds its earlier content "OLD".
  EXPECT_EQ(vantrel::test::ReadFile(path), "OLD");
  ASSERT_EQ(m_dialogs.Messages().size(), 1u);
  const std::string shown = m_dialogs.Messages()[0].text;
  EXPECT_EQ(shown.rfind("保存に失敗しました\n", 0), 0u);
  // The message is the fixed first line followed by the system's error text, so it must be longer
  // than that first line alone.
  EXPECT_GT(shown.size(), std::string("保存に失敗しました\n").size());  // the system's text follows

  // The next save, with room again, writes the file.
  EXPECT_TRUE(m_editor->SaveFile(false));
  EXPECT_EQ(vantrel::test::ReadFile(path), "SELECT a_long_enough_text FROM t ");
}

// Files in cp932 or UTF-8 are accepted; other bytes are refused with a message naming UTF-8.
TEST_F(SqlEditCtrlTest, LoadReadsEitherEncodingAndRefusesOthersWithAMessage) {
  struct Case {
    const char* bytes;
    std::size_t size;
    const char* text;  // null: refused
  } cases[] = {
      {"SELECT 1\r\nFROM t", 16, "SELECT 1\nFROM t\n"},
      {"\x93\xfa\x96\x7b\r\n", 6, "日本\n"},
      {"\xEF\xBB\xBF\xE6\x97\xA5\n", 7, "日\n"},
      {"", 0, ""},
      // UTF-16 with its byte order mark: neither encoding.
      {"\xFF\xFE" "S\0E\0", 6, nullptr},
      {"a\x81\x20", 3, nullptr},
  };
  // Counts refused cases, so that each refusal adds exactly one message and accepted loads add
  // none.
  int refused = 0;
  for (const Case& c : cases) {
    SetText("KEEP");
    const std::string path = m_temp / "in.sql";
    WriteBytes(path, std::string(c.bytes, c.size));
    const bool loaded = m_editor->LoadFile(path);
    EXPECT_EQ(loaded, c.text != nullptr) << c.size;
    if (c.text != nullptr) {
      EXPECT_EQ(m_editor->Text(), c.text);
    } else {
      ++refused;
      // A refused file leaves the previous text "KEEP" in place.
      EXPECT_EQ(m_editor->Text(), "KEEP");
      ASSERT_EQ(m_dialogs.Messages().size(), static_cast<std::size_t>(refused));
      EXPECT_NE(m_dialogs.Messages().back().text.find("UTF-8"), std::string::npos);
    }
  }
  // A missing file fails silently.
  SetText("KEEP");
  // A file that does not exist returns false with no message and leaves the text unchanged.
  EXPECT_FALSE(m_editor->LoadFile(m_temp / "missing.sql"));
  EXPECT_EQ(m_editor->Text(), "KEEP");
  EXPECT_EQ(m_dialogs.Messages().size(), static_cast<std::size_t>(refused));
}

TEST_F(SqlEditCtrlTest, LoadRefusesAFileLargerThanTheLimit) {
  const std::string path = m_temp / "big.sql";
  WriteBytes(path, std::string(4096, 'x'));
  SetText("KEEP");
  // A 1024-byte limit is below the 4096-byte file, so the load is refused with a size message. The
  // text and the empty file path are left as they were.
  m_editor->SetLoadLimit(1024);
  EXPECT_FALSE(m_editor->LoadFile(path));
  EXPECT_EQ(m_editor->Text(), "KEEP");
  EXPECT_EQ(m_editor->GetFilePath(), "");
  ASSERT_EQ(m_dialogs.Messages().size(), 1u);
  EXPECT_NE(m_dialogs.Messages()[0].text.find("大きすぎる"), std::string::npos);
}

// A modified editor asks before closing: Yes saves through the chooser, No discards. An unmodified
// one closes without asking.
TEST_F(SqlEditCtrlTest, ClosingAsksAboutUnsavedText) {
  const std::string path = m_temp / "c.sql";
  struct Case {
    int answer;
    bool modified;
    bool closes;
    const char* file;  // expected file content, or null when none is written
  } cases[] = {
      {vantrel::ui::IDYES, true, true, "x"},
      {vantrel::ui::IDNO, true, true, nullptr},
      {0, false, true, nullptr},  // unmodified: no question
  };
  for (const Case& c : cases) {
    // The file is removed before each case. ReadFile of the missing file is then compared with ""
    // in the cases that write nothing.
    std::remove(path.c_str());
    auto editor = std::make_unique<CSqlEditCtrl>();
    editor->show();
    editor->setPlainText("x");
    editor->SetModified(c.modified);
    const std::size_t shown = m_dialogs.Messages().size();
    if (c.modified) m_dialogs.AnswerMessage(c.answer);
    // The chooser gets an answer only for Yes, the only case in which the editor saves.
    if (c.answer == vantrel::ui::IDYES) m_dialogs.AnswerFile(path);
    EXPECT_EQ(editor->close(), c.closes);
    EXPECT_EQ(m_dialogs.Messages().size(), shown + (c.modified ? 1 : 0));
    if (c.modified) {
      EXPECT_EQ(m_dialogs.Messages().back().text, "現在の内容を保存しますか？\n(\"はい\"で保存。\"いいえ\"で破棄。)");
    }
    EXPECT_EQ(vantrel::test::ReadFile(path), c.file == nullptr ? "" : c.file);
  }
  // A failed write keeps the editor open with its text.
  auto editor = std::make_unique<CSqlEditCtrl>();
  editor->show();
  editor->setPlainText("keep me");
  m_dialogs.AnswerMessage(vantrel::ui::IDYES);
  // The folder in this path does not exist, so the save fails. close() then returns false and the
  // text stays modified.
  m_dialogs.AnswerFile(m_temp / "no/such/folder/c.sql");
  EXPECT_FALSE(editor->close());
  EXPECT_TRUE(editor->IsModified());
  // The flag is cleared before the editor goes out of scope at the end of the test.
  editor->SetModified(false);
}

// ---- characters kept exactly ---------------------------------------------

// Characters that text widgets like to change, each inside the literal of a
// query. Typed or loaded, the query must leave the editor exactly as it is
// when it is saved (and read back), run, copied and formatted; a line break
// of any kind is a line of its own.
struct KeptCharacter {
  // Used only for the trace label of each case.
  const char* name;
  // The editor's form of the character, placed between 'A' and 'B' in the literal.
  const char* text;  // editor form: "\n" is an ordinary line break
  // Cases with false here are only loaded from a file, never typed.
  bool typeable;     // a lone CR cannot be typed: its key is Enter
  // When false, the expected saved file starts with the UTF-8 byte order mark.
  bool fitsCp932;
  // Also the number of gutter rows. For example, a tab gives one line plus the empty line after
  // the final break, which is 2. A line separator adds one more, for 3, and "\r\n" counts CR and
  // LF as separate breaks, for 4.
  int lines;  // lines of "SELECT 'A<text>B', 1 FROM t" followed by a line break
};

// Typed and loaded, saved and reloaded, run, copied and formatted, each character must come back
// exactly as it went in.
const KeptCharacter kKeptCharacters[] = {
    {"no-break space", "\u00A0", true, false, 2},
    {"line separator", "\u2028", true, false, 3},
    {"paragraph separator", "\u2029", true, false, 3},
    {"zero width no-break space", "\uFEFF", true, false, 2},
    {"tab", "\t", true, true, 2},
    {"lone CR", "\r", false, true, 3},
    {"lone CR before a CR LF", "\r\n", false, true, 4},
    {"combining acute accent", "e\u0301", true, false, 2},
    {"combining voiced sound mark", "\u304B\u3099", true, false, 2},
    {"emoji", "\U0001F600", true, false, 2},
    {"ideograph outside the BMP", "\U0002000B", true, false, 2},
    {"cp932 text", "\u65E5\u672C", true, true, 2},
};

// text with each "\n" replaced by lineBreak.
std::string WithLineBreaks(const std::string& text, const char* lineBreak) {
  // Only '\n' is replaced; a lone '\r' is kept, so for the lone CR cases the expected run and
  // history text still holds that '\r'.
  std::string out;
  for (char c : text) out += c == '\n' ? std::string(lineBreak) : std::string(1, c);
  return out;
}

TEST_F(SqlEditCtrlTest, TypedOrLoadedCharactersLeaveTheEditorExactlyAsTheyAre) {
  StartConnected();
  for (const KeptCharacter& c : kKeptCharacters) {
    for (const bool typed : {true, false}) {
      // A lone CR can only come from a file, so its typed variant is skipped.
      if (typed && !c.typeable) continue;
      SCOPED_TRACE(std::string(c.name) + (typed ? ", typed" : ", loaded"));
      const std::string literal = std::string("A") + c.text + "B";
      const std::string query = "SELECT '" + literal + "', 1 FROM t\n";
      // The file bytes are computed through the program's own codec from the CRLF form. The same
      // bytes serve as the loaded input and as the expected content of the saved file.
      const std::string fileBytes = vantrel::codec::EncodeFileText(EditorText::ToCrLf(query));
      SetText("");
      if (typed) {
        // One key per character, as a keyboard or an input method gives it.
        const QString keys = QString::fromStdString(query.substr(0, query.size() - 1));
        for (qsizetype i = 0; i < keys.size();) {
          // A character outside the basic plane is two UTF-16 units, as with the emoji and the
          // ideograph. Both are sent in one key event, because a lone surrogate is not a
          // character.
          const qsizetype n = keys[i].isHighSurrogate() ? 2 : 1;
          QTest::sendKeyEvent(QTest::Click, m_editor.get(), Qt::Key_unknown, keys.mid(i, n), Qt::NoModifier);
          i += n;
        }
        Key(Qt::Key_Return);
      } else {
        WriteBytes(m_temp / "in.sql", fileBytes);
        ASSERT_TRUE(m_editor->LoadFile(m_temp / "in.sql"));
      }
      // An ASSERT, because every later step starts from this text.
      ASSERT_EQ(m_editor->Text(), query);
      EXPECT_EQ(m_editor->blockCount(), c.lines);
      // The gutter shows one row per block, so it must match the block count.
      EXPECT_EQ(m_editor->GutterRows().size(), static_cast<std::size_t>(c.lines));

      // Saved: cp932 only when every character fits, and the same bytes a
      // loaded file had; read back, the same text.
      const std::string saved = m_temp / "out.sql";
      m_dialogs.AnswerFile(saved);
      ASSERT_TRUE(m_editor->SaveFile(true));
      const std::string bytes = vantrel::test::ReadFile(saved);
      // The byte order mark is written exactly when the text does not fit cp932.
      EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF", 0) == 0, !c.fitsCp932);
      EXPECT_EQ(bytes, fileBytes);
      CSqlEditCtrl reread;
      ASSERT_TRUE(reread.LoadFile(saved));
      EXPECT_EQ(reread.Text(), query);

      // Run: the run gets each line break as " \r\n" and every other
      // character as it is; the history keeps the run's text on one line.
      Run();
      EXPECT_EQ(Frame()->ResultView()->LastSelect(), WithLineBreaks(query, " \r\n"));
      // In the history, each line break becomes two spaces, keeping the entry on one line.
      EXPECT_EQ(Frame()->History().back(), WithLineBreaks(query, "  "));

      // Copied.
      Key(Qt::Key_A, Qt::ControlModifier);
      Key(Qt::Key_C, Qt::ControlModifier);
      EXPECT_EQ(m_dialogs.ClipboardText(), query);

      // Formatted: the literal stays as it was.
      Key(Qt::Key_Q, Qt::ControlModifier);
      // Formatting breaks the line after "', " and before FROM, while the literal between the
      // quotes is left exactly as it was.
      EXPECT_EQ(m_editor->Text(), "SELECT '" + literal + "',\n 1\nFROM t\n");
    }
  }
}

// Runs the same checks against each back end named by AllBackends.
class SqlEditCtrlBackendTest : public SqlEditCtrlTest, public ::testing::WithParamInterface<Backend> {};

// Each character of a literal reaches the database and comes back unchanged.
TEST_P(SqlEditCtrlBackendTest, ARunSendsEveryCharacterOfTheLiteral) {
  // StartConnected returns false when the environment names no server for the parameter.
  if (!StartConnected(GetParam())) GTEST_SKIP() << "no test server of this back end";
  for (const KeptCharacter& c : kKeptCharacters) {
    SCOPED_TRACE(c.name);
    const std::string literal = std::string("A") + c.text + "B";
    const std::string query = "SELECT 'A" + std::string(c.text) + "B' AS v\n";
    WriteBytes(m_temp / "in.sql", vantrel::codec::EncodeFileText(EditorText::ToCrLf(query)));
    ASSERT_TRUE(m_editor->LoadFile(m_temp / "in.sql"));
    Run();
    EXPECT_EQ(Frame()->ResultView()->LastSelect(), WithLineBreaks(query, " \r\n"));
    // A line break inside the literal is sent as " \r\n", so the value the database returns holds
    // " \r\n" as well.
    EXPECT_EQ(Column(0), std::vector<std::string>{WithLineBreaks(literal, " \r\n")});
  }
}

// Test names take the back end's name from BackendName.
INSTANTIATE_TEST_SUITE_P(Backends, SqlEditCtrlBackendTest, vantrel::test::AllBackends(), vantrel::test::BackendName);

TEST_F(SqlEditCtrlTest, ShiftEnterStartsANumberedLineAndATemplateReplacesOnlyItsWord) {
  Type("abc");
  // Shift+Enter starts a new line just as Enter does. The gutter gives it number 2 and marks it as
  // the caret's line.
  Key(Qt::Key_Return, Qt::ShiftModifier);
  Type("SEL");
  EXPECT_EQ(m_editor->Text(), "abc\nSEL");
  ASSERT_EQ(m_editor->blockCount(), 2);
  const auto rows = m_editor->GutterRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].number, 2);
  EXPECT_TRUE(rows[1].current);

  Key(Qt::Key_Space, Qt::ControlModifier);
  CTemplateListCtrl* list = m_editor->TemplateList();
  ASSERT_TRUE(list->isVisible());
  // With "SEL" typed, Ctrl+Space preselects the row whose insert text is "SELECT ".
  EXPECT_STREQ(list->Row(list->currentRow()).insertText, "SELECT ");
  Key(Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Up);
  QTest::keyClick(list, Qt::Key_Return);
  // Only "SEL" on the second line is replaced; "abc" on the first line is untouched and the line
  // count stays 2.
  EXPECT_EQ(m_editor->Text(), "abc\nSELECT ");
  EXPECT_EQ(m_editor->GutterRows().size(), 2u);
  // The insertion is a single undo step.
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(m_editor->Text(), "abc\nSEL");

  // Shift+Enter keeps the indentation as Enter does.
  SetText("  x");
  Key(Qt::Key_Return, Qt::ShiftModifier);
  Type("y");
  EXPECT_EQ(m_editor->Text(), "  x\n  y");
}

// ---- completion list -----------------------------------------------------

TEST_F(SqlEditCtrlTest, CompletionListHoldsTheSortedTemplates) {
  // Opened directly, with an empty editor, the list shows every template row.
  m_editor->ShowTemplateList();
  CTemplateListCtrl* list = m_editor->TemplateList();
  ASSERT_TRUE(list->isVisible());
  ASSERT_EQ(list->count(), 137);
  EXPECT_STREQ(list->Row(0).insertText, "ABS( )");
  // The last five rows, 132 to 136, are the ones whose insert text starts with "sp_".
  for (int i = 132; i < 137; ++i) EXPECT_EQ(std::string(list->Row(i).insertText).rfind("sp_", 0), 0u) << i;
  // The list has a fixed size of 300 by 100.
  EXPECT_EQ(list->width(), 300);
  EXPECT_EQ(list->height(), 100);
  // The list opens below the caret and leaves the focus in the editor.
  EXPECT_GT(list->y(), m_editor->viewport()->mapTo(m_editor.get(), m_editor->cursorRect().topLeft()).y());
  EXPECT_TRUE(m_editor->hasFocus());
}

TEST_F(SqlEditCtrlTest, CtrlSpaceSelectsByPrefixAndEnterReplacesTheWord) {
  Type("sel");
  Key(Qt::Key_Space, Qt::ControlModifier);
  CTemplateListCtrl* list = m_editor->TemplateList();
  ASSERT_TRUE(list->isVisible());
  ASSERT_GE(list->currentRow(), 0);
  // Matching ignores case: "sel" selects "SELECT ". The row's shown text differs from the text it
  // inserts.
  EXPECT_STREQ(list->Row(list->currentRow()).insertText, "SELECT ");
  EXPECT_EQ(list->item(list->currentRow())->text().toStdString(), "SELECT <colum(s)>");

  // Typing on refreshes the selection.
  Type("ect d");
  EXPECT_TRUE(list->isVisible());
  EXPECT_STREQ(list->Row(list->currentRow()).insertText, "DATEADD( )");
  Key(Qt::Key_Backspace);
  // With "select *" no row matches, so nothing is selected.
  Type("*");
  EXPECT_TRUE(list->selectedItems().isEmpty());
  // The trace: backspace leaves "select ", "tr" makes "select tr", and Down moves the focus into
  // the list.
  Key(Qt::Key_Backspace);

  // Down moves into the list; Enter inserts in place of the word after the
  // last space.
  Type("tr");
  Key(Qt::Key_Down);
  EXPECT_TRUE(list->hasFocus());
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_STREQ(list->Row(list->currentRow()).insertText, "TRUNCATE TABLE ");
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_FALSE(list->isVisible());
  EXPECT_TRUE(m_editor->hasFocus());
  // Only "tr" is replaced; the earlier "select " stays in lower case.
  EXPECT_EQ(m_editor->Text(), "select TRUNCATE TABLE ");
  Key(Qt::Key_Z, Qt::ControlModifier);
  // One undo restores "select tr".
  EXPECT_EQ(m_editor->Text(), "select tr");
}

TEST_F(SqlEditCtrlTest, CompletionInsertsAfterASpaceAndReplacesAWholeLine) {
  struct Case {
    const char* before;
    const char* after;
  } cases[] = {{"SELECT a ", "SELECT a FROM "}, {"fr", "FROM "}, {"x\nfr", "x\nFROM "}};
  for (const Case& c : cases) {
    SetText(c.before);
    m_editor->moveCursor(QTextCursor::End);
    m_editor->ShowTemplateList();
    CTemplateListCtrl* list = m_editor->TemplateList();
    // Finds the "FROM " row by its insert text rather than by its position.
    for (int i = 0; i < list->count(); ++i) {
      if (std::string(list->Row(i).insertText) == "FROM ") list->setCurrentRow(i);
    }
    // A double-click on the item's row accepts it as Enter does.
    list->scrollToItem(list->currentItem());
    const QRect rect = list->visualItemRect(list->currentItem());
    // The single click selects the row under the pointer, and the double click on that same row
    // accepts it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    EXPECT_EQ(m_editor->Text(), c.after) << c.before;
    EXPECT_FALSE(list->isVisible());
  }
}

TEST_F(SqlEditCtrlTest, EscapeAndClicksHideTheList) {
  CTemplateListCtrl* list = m_editor->TemplateList();
  Key(Qt::Key_Space, Qt::ControlModifier);
  ASSERT_TRUE(list->isVisible());
  // Escape in the editor hides the list.
  Key(Qt::Key_Escape);
  EXPECT_FALSE(list->isVisible());

  Key(Qt::Key_Space, Qt::ControlModifier);
  // A click elsewhere in the editor's viewport also hides the list.
  QTest::mouseClick(m_editor->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
  EXPECT_FALSE(list->isVisible());

  Key(Qt::Key_Space, Qt::ControlModifier);
  Key(Qt::Key_Down);
  ASSERT_TRUE(list->hasFocus());
  // Escape pressed inside the list hides it, returns the focus to the editor and inserts nothing.
  QTest::keyClick(list, Qt::Key_Escape);
  EXPECT_FALSE(list->isVisible());
  EXPECT_TRUE(m_editor->hasFocus());
  EXPECT_EQ(m_editor->Text(), "");

  // The focus moving on to another window hides the list and stays there.
  Key(Qt::Key_Space, Qt::ControlModifier);
  Key(Qt::Key_Down);
  ASSERT_TRUE(list->hasFocus());
  QLineEdit elsewhere;
  elsewhere.show();
  elsewhere.activateWindow();
  elsewhere.setFocus();
  // The focus moves through queued window events, so the check retries until the list has gone.
  QTRY_VERIFY(!list->isVisible());
  EXPECT_TRUE(elsewhere.hasFocus());
  // The editor gets its focus back for the read-only checks below.
  m_editor->activateWindow();
  m_editor->setFocus();

  // A read-only editor opens no list; only its own list is heard.
  m_editor->setReadOnly(true);
  Key(Qt::Key_Space, Qt::ControlModifier);
  EXPECT_FALSE(list->isVisible());
  // The read-only editor also returns false for this OnCopyData call, with itself as sender, 1 and
  // "x".
  EXPECT_FALSE(m_editor->OnCopyData(m_editor.get(), 1, "x"));
}

// ---- colouring -----------------------------------------------------------

TEST_F(SqlEditCtrlTest, ColoursKeywordsLiteralsNamesCommentsAndNumbers) {
  SetText("SELECT 'from' AS [select], 42 /* where\n and */ FROM t -- order\nwhere");
  SqlHighlighter* colours = m_editor->Highlighter();
  // Gives the role of the format range covering a column: -1 when no range covers it, and -2 when
  // the range's format matches no role.
  auto roleAt = [&](int block, int column) {
    const auto formats = m_editor->document()->findBlockByNumber(block).layout()->formats();
    for (const auto& range : formats) {
      if (column >= range.start && column < range.start + range.length) {
        for (int role = 0; role < SqlHighlighter::kRoleCount; ++role) {
          if (range.format == colours->Format(static_cast<SqlHighlighter::Role>(role))) return role;
        }
        return -2;
      }
    }
    return -1;
  };
  struct Case {
    int block;
    int column;
    int role;
  } cases[] = {
      {0, 0, SqlHighlighter::kKeyword},  {0, 8, SqlHighlighter::kString},  {0, 14, SqlHighlighter::kKeyword},
      {0, 18, SqlHighlighter::kName},    {0, 28, SqlHighlighter::kNumber}, {0, 34, SqlHighlighter::kComment},
      {1, 2, SqlHighlighter::kComment},  {1, 10, SqlHighlighter::kKeyword}, {1, 13, -1},
      {1, 20, SqlHighlighter::kComment}, {2, 0, SqlHighlighter::kKeyword},
  };
  for (const Case& c : cases) EXPECT_EQ(roleAt(c.block, c.column), c.role) << c.block << ":" << c.column;

  // Closing the comment on the first line re-colours the second.
  QTextCursor cursor(m_editor->document()->findBlockByNumber(0));
  cursor.movePosition(QTextCursor::EndOfBlock);
  cursor.insertText("*/");
  EXPECT_EQ(roleAt(1, 1), SqlHighlighter::kKeyword);
}

// The text has block 0 opening a comment that is never closed, then the lines "SELECT 1" in blocks
// 1 to 3000, so every one of them starts inside the comment.
TEST_F(SqlEditCtrlTest, ALargeTextIsColouredAsItScrollsIntoView) {
  // More lines than a change colours at once: the states are worked out,
  // the colours follow the view.
  std::string text = "/* open\n";
  for (int i = 0; i < 3000; ++i) text += "SELECT 1\n";
  SetText(text.c_str());
  SqlHighlighter* colours = m_editor->Highlighter();
  // The states are worked out in slices from the event loop.
  auto settle = [&] {
    // Runs the event loop until the highlighter reports it is up to date, for at most 100000
    // rounds. A last round then lets the colours reach the view.
    for (int i = 0; i < 100000 && !colours->IsUpToDate(); ++i) QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  };
  settle();
  // Moving the caret scrolls the view there, and that is what colours the visible lines.
  m_editor->moveCursor(QTextCursor::Start);
  QCoreApplication::processEvents();
  auto firstFormat = [&](int block) {
    const auto formats = m_editor->document()->findBlockByNumber(block).layout()->formats();
    return formats.isEmpty() ? QTextCharFormat() : formats.front().format;
  };
  EXPECT_EQ(firstFormat(1), colours->Format(SqlHighlighter::kComment));

  m_editor->moveCursor(QTextCursor::End);
  QCoreApplication::processEvents();
  // Block 2999 is near the end; after the caret's move it shows the comment colour, since every
  // line is still inside the comment.
  EXPECT_EQ(firstFormat(2999), colours->Format(SqlHighlighter::kComment));

  // Closing the comment at the top changes how every later line starts.
  QTextCursor top(m_editor->document());
  top.movePosition(QTextCursor::EndOfBlock);
  // Closing the comment on block 0 changes the state at the start of all 3000 later lines.
  top.insertText(" */");
  settle();
  // Block 2999 now starts with a keyword. Block 1 is checked again only after scrolling back to
  // the top.
  EXPECT_EQ(firstFormat(2999), colours->Format(SqlHighlighter::kKeyword));
  m_editor->moveCursor(QTextCursor::Start);
  QCoreApplication::processEvents();
  EXPECT_EQ(firstFormat(1), colours->Format(SqlHighlighter::kKeyword));
}

// The keyword set follows the connected session and is refreshed when the editor gets the focus,
// which is why refocus is called after connecting.
TEST_F(SqlEditCtrlTest, KeywordsAreTheSessionsReservedWords) {
  m_app = std::make_unique<CTolvaneApp>(m_temp.Path() + "/");
  ASSERT_TRUE(m_app->InitInstance());
  // The ScriptedProvider is created before ConnectSqlServer and lives to the end of the test.
  vantrel::test::ScriptedProvider server;
  auto isKeyword = [&](const char* word) {
    SetText(word);
    const auto formats = m_editor->document()->firstBlock().layout()->formats();
    return !formats.isEmpty() && formats.front().format == m_editor->Highlighter()->Format(SqlHighlighter::kKeyword);
  };
  // Clears the focus and sets it again, so the editor sees a fresh focus-in and re-reads the
  // session's words.
  auto refocus = [&] {
    m_editor->clearFocus();
    m_editor->activateWindow();
    m_editor->setFocus();
    QApplication::processEvents();
  };
  // Not connected: the standard words.
  refocus();
  // Without a connection, the standard words apply: "absolute" is a keyword and "DBCC" is not.
  EXPECT_TRUE(isKeyword("absolute"));
  EXPECT_FALSE(isKeyword("DBCC"));
  // A SQL Server session: its own words, from the next time the editor gets the focus.
  ASSERT_TRUE(Frame()->GetDatabase()->ConnectSqlServer("server", "sa", "secret", "db"))
      << Frame()->GetDatabase()->GetError();
  refocus();
  // Once SQL Server is connected, "dbcc" is coloured and "ABSOLUTE" no longer is. Lower- and
  // upper-case forms are checked alike.
  EXPECT_TRUE(isKeyword("dbcc"));
  EXPECT_FALSE(isKeyword("ABSOLUTE"));
}

}  // namespace
