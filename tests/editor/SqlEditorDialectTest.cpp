// The SQL editor reads its text the way the connected back end does: Ctrl+Shift+Enter
// runs a whole function, trigger or procedure from a caret inside its body,
// Ctrl+Q leaves that back end's literals alone, and the colouring follows its
// quotes across lines. Real SQLite file and PostgreSQL server; SQL Server
// through the scripted provider.

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "app/execution/ResultView.h"
#include "app/execution/SqlHistory.h"
#include "app/shell/MainFrame.h"
#include "app/shell/TolvaneApp.h"
#include "app/workspace/SqlEditCtrl.h"
#include "app/workspace/SqlHighlighter.h"
#include "db/AdoDatabase.h"
#include "db/ado/Recordset.h"
#include "tests/frame/FrameTestSupport.h"
#include "tests/support/RuntimeFolder.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempFolder.h"
#include "tests/support/db/PgServer.h"
#include "tests/support/db/ScriptedProvider.h"

namespace {

// Runs sql on its own session and returns the first value of the first row.
std::string FirstValue(CAdoDatabase& db, const std::string& sql) {
  // EXPECT_TRUE records the failing SQL and the connection's error but lets the test go on; the
  // empty string returned then makes the caller's comparison fail instead of reading from a
  // missing row.
  RecordsetPtr rows = db.ExecSQL(sql.c_str());
  EXPECT_TRUE(rows && !rows->IsEOF()) << sql << ": " << db.GetError();
  return rows && !rows->IsEOF() ? rows->ValueAt(0).ToString() : std::string();
}

// The history's entry for a run of text: the run gets each line break as
// " \r\n", the history folds that onto one line.
std::string AsRun(const std::string& text) {
  std::string run;
  // For example "END;\n$$" becomes "END; \r\n$$", so the expected entry goes through the same
  // AddSqlHistory folding as the real run.
  for (char c : text) run += c == '\n' ? std::string(" \r\n") : std::string(1, c);
  std::vector<std::string> history;
  AddSqlHistory(history, run);
  // RunStatementAt also reads History().back(), so both sides of each comparison are last entries
  // of a history.
  return history.back();
}

class SqlEditorDialectTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { vantrel::test::UseOwnRuntimeFolder(); }

  void SetUp() override {
    // A fatal failure here ends SetUp, but gtest still runs TearDown, which is why TearDown checks
    // m_editor and m_app for null.
    ASSERT_NO_FATAL_FAILURE(vantrel::test::StartProgram(m_app, m_env, m_temp));
    m_editor = std::make_unique<CSqlEditCtrl>();
    m_editor->resize(500, 300);
    m_editor->show();
    // Keys sent by QTest and the focus change in Refocus only reach a window that is already
    // exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_editor.get()));
    Refocus();
  }

  void TearDown() override {
    if (m_editor) m_editor->SetModified(false);
    // The editor goes before ExitInstance and before the application object is freed.
    m_editor.reset();
    if (m_app) m_app->ExitInstance();
    m_app.reset();
  }

  CMainFrame* Frame() const { return m_app->MainFrame(); }
  CAdoDatabase* Db() const { return Frame()->GetDatabase(); }
  // The editor takes up the session's reading when it gets the focus.
  void Refocus() {
    m_editor->clearFocus();
    m_editor->activateWindow();
    m_editor->setFocus();
    QApplication::processEvents();
  }

  // Sets the text with the caret on the first occurrence of caretAt and
  // presses Ctrl+Shift+Enter; returns the text that went to the run.
  std::string RunStatementAt(const std::string& text, const std::string& caretAt) {
    m_editor->setPlainText(QString::fromStdString(text));
    // The offset is in QString units, the same units QTextCursor positions use. Adding 2 puts the
    // caret inside the match: for "DELETE FROM" it sits between "DE" and "LETE".
    const qsizetype at = QString::fromStdString(text).indexOf(QString::fromStdString(caretAt));
    EXPECT_GE(at, 0) << caretAt;
    QTextCursor cursor = m_editor->textCursor();
    cursor.setPosition(int(at) + 2);
    m_editor->setTextCursor(cursor);
    // Requiring exactly one new history entry shows that the key press started a run, not merely
    // that the last entry already matched.
    const std::size_t before = Frame()->History().size();
    vantrel::test::PressEnterAndWait(*Frame(), m_editor.get(), 30000, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Frame()->History().size(), before + 1);
    return Frame()->History().empty() ? std::string() : Frame()->History().back();
  }

  // These are declared before m_app and m_editor, so they are destroyed after them.
  vantrel::test::TempFolder m_temp;
  vantrel::test::ScopedEnvironment m_env;
  vantrel::test::ScriptedDialogs m_dialogs;
  std::unique_ptr<CTolvaneApp> m_app;
  std::unique_ptr<CSqlEditCtrl> m_editor;
};

TEST_F(SqlEditorDialectTest, PostgreSqlRunsTheWholeFunctionFromItsDollarQuotedBody) {
  const std::optional<vantrel::test::PgServer> server = vantrel::test::PgServer::FromEnvironment();
  if (!server) GTEST_SKIP() << "no test PostgreSQL server (VANTREL_PG_ODBC is not set)";
  // The process id in the names keeps two runs against the same server from touching each other's
  // table and function.
  const std::string suffix = std::to_string(getpid());
  const std::string audit = "audit_" + suffix;
  // A second connection of its own checks what reached the server, apart from the editor's
  // session.
  CAdoDatabase side;
  side.Create();
  ASSERT_TRUE(side.ConnectODBC(server->OdbcConnectionString().c_str(), "", "", "")) << side.GetError();
  side.ExecSQL(("DROP TABLE IF EXISTS " + audit).c_str());
  side.ExecSQL(("CREATE TABLE " + audit + " (what text); INSERT INTO " + audit + " VALUES ('a'), ('b')").c_str());
  ASSERT_TRUE(Db()->ConnectODBC(server->OdbcConnectionString().c_str(), "", "", "")) << Db()->GetError();

  // The body holds semicolons inside the dollar quotes, a blank line and a doubled quote; any of
  // these would end the statement early if read as plain text.
  const std::string function = "CREATE OR REPLACE FUNCTION purge_" + suffix + "() RETURNS void AS $$\n"
                               "BEGIN\n"
                               "  DELETE FROM " + audit + ";\n"
                               "\n"
                               "  RAISE NOTICE 'it''s; done';\n"
                               "END;\n"
                               "$$ LANGUAGE plpgsql";
  const std::string text = function + ";\nSELECT count(*) FROM " + audit + ";\n";
  // One caret is in the first body line and one after the blank line; both must give the whole
  // CREATE FUNCTION, without the closing semicolon.
  EXPECT_EQ(RunStatementAt(text, "DELETE FROM"), AsRun(function));
  EXPECT_EQ(RunStatementAt(text, "RAISE"), AsRun(function));
  // The function was made, and the table was not emptied.
  EXPECT_EQ(FirstValue(side, "SELECT count(*) FROM pg_proc WHERE proname = 'purge_" + suffix + "'"), "1");
  EXPECT_EQ(FirstValue(side, "SELECT count(*) FROM " + audit), "2");
  // From the statement after the function, only that SELECT goes to the run.
  EXPECT_EQ(RunStatementAt(text, "count(*)"), "SELECT count(*) FROM " + audit);

  // Ctrl+Q keeps PostgreSQL's literals and nested comments as they are.
  m_editor->setPlainText(QString::fromUtf8(
      "SELECT $$a, b$$, $t$it's, x$t$, E'it\\'s, here', /* a /* b */ ', */ ARRAY[']', 'x, y'] FROM t"));
  QTest::keyClick(m_editor.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(m_editor->toPlainText().toStdString(),
            "SELECT $$a, b$$,\n $t$it's, x$t$,\n E'it\\'s, here',\n /* a /* b */ ', */ ARRAY[']',\n 'x, y']\nFROM t");

  side.ExecSQL(("DROP FUNCTION IF EXISTS purge_" + suffix + "()").c_str());
  side.ExecSQL(("DROP TABLE IF EXISTS " + audit).c_str());
}

TEST_F(SqlEditorDialectTest, SqliteRunsTheWholeTriggerFromItsBody) {
  const std::string file = m_temp / "data.db";
  sqlite3* handle = nullptr;
  // The file is made and filled outside the program, so the editor connects to an existing
  // database with two rows in t.
  ASSERT_EQ(sqlite3_open(file.c_str(), &handle), SQLITE_OK);
  sqlite3_exec(handle, "CREATE TABLE t (id integer, note text); CREATE TABLE log (what text);"
                       "INSERT INTO t VALUES (1, 'a'), (2, 'b');", nullptr, nullptr, nullptr);
  sqlite3_close(handle);
  ASSERT_TRUE(Db()->ConnectAccess(file.c_str(), "Microsoft.Jet.OLEDB.4.0")) << Db()->GetError();

  const std::string trigger = "CREATE TRIGGER t_ins AFTER INSERT ON t\n"
                              "BEGIN\n"
                              "  INSERT INTO log VALUES ('id; ' || new.id);\n"
                              "\n"
                              "  UPDATE log SET what = CASE WHEN new.id > 1 THEN 'many' ELSE 'one' END;\n"
                              "  DELETE FROM t WHERE id < 0;\n"
                              "END";
  // The leading BEGIN; starts a transaction, so the same keyword appears both as a transaction and
  // as a trigger body.
  const std::string text = "BEGIN;\nDELETE FROM log;\nCOMMIT;\n" + trigger + ";\nSELECT count(*) FROM t;";
  EXPECT_EQ(RunStatementAt(text, "DELETE FROM t"), AsRun(trigger));
  // The CASE ... END on this line must not close the trigger body.
  EXPECT_EQ(RunStatementAt(text, "UPDATE log"), AsRun(trigger));
  // A transaction's BEGIN opens no body.
  EXPECT_EQ(RunStatementAt(text, "DELETE FROM log"), "DELETE FROM log");

  CAdoDatabase side;
  side.Create();
  ASSERT_TRUE(side.ConnectAccess(file.c_str(), "Microsoft.Jet.OLEDB.4.0")) << side.GetError();
  // Of the three runs, two were the trigger and one the DELETE on log. The single trigger and the
  // two rows still in t show that no body line ran alone.
  EXPECT_EQ(FirstValue(side, "SELECT count(*) FROM sqlite_schema WHERE type = 'trigger'"), "1");
  EXPECT_EQ(FirstValue(side, "SELECT count(*) FROM t"), "2");
}

TEST_F(SqlEditorDialectTest, SqlServerRunsTheWholeProcedureFromItsBlocks) {
  vantrel::test::ScriptedProvider server;
  ASSERT_TRUE(Db()->ConnectSqlServer("server", "sa", "secret", "db")) << Db()->GetError();
  // The bracketed name holds a semicolon. BEGIN TRAN opens no block, the IF has its own BEGIN ...
  // END, and the nested comment holds semicolons.
  const std::string procedure = "CREATE PROCEDURE dbo.[purge; all] AS\n"
                                "BEGIN\n"
                                "  BEGIN TRAN;\n"
                                "  DELETE FROM audit;\n"
                                "\n"
                                "  IF @@ERROR <> 0\n"
                                "  BEGIN\n"
                                "    ROLLBACK;\n"
                                "    RETURN;\n"
                                "  END\n"
                                "  /* nested /* ; */ ; */\n"
                                "  COMMIT TRAN;\n"
                                "END";
  const std::string text = procedure + ";\nSELECT 1;\n";
  EXPECT_EQ(RunStatementAt(text, "DELETE"), AsRun(procedure));
  // ROLLBACK sits in the inner block, and COMMIT sits after its END and the comment; each caret
  // must still give the whole procedure.
  EXPECT_EQ(RunStatementAt(text, "ROLLBACK"), AsRun(procedure));
  EXPECT_EQ(RunStatementAt(text, "COMMIT"), AsRun(procedure));
  EXPECT_EQ(RunStatementAt(text, "SELECT 1"), "SELECT 1");
}

TEST_F(SqlEditorDialectTest, ADollarQuotedBodyIsColouredAsOneLiteralAcrossLines) {
  m_editor->setPlainText(QString::fromUtf8("SELECT $fn$ a,\nb 'x\nc $fn$, 1\nFROM t"));
  SqlHighlighter* colours = m_editor->Highlighter();
  // A column that no format range covers counts as uncoloured, so the lambda returns false for it.
  auto isString = [&](int block, int column) {
    const auto formats = m_editor->document()->findBlockByNumber(block).layout()->formats();
    for (const auto& range : formats) {
      if (column >= range.start && column < range.start + range.length) {
        return range.format == colours->Format(SqlHighlighter::kString);
      }
    }
    return false;
  };
  // Unconnected, every quoting form counts.
  EXPECT_TRUE(isString(0, 8));
  EXPECT_TRUE(isString(1, 0));
  EXPECT_TRUE(isString(1, 3));
  EXPECT_TRUE(isString(2, 3));
  EXPECT_FALSE(isString(2, 8));
  EXPECT_FALSE(isString(3, 0));

  // Another tag at the start no longer closes at $fn$: the rest is literal.
  QTextCursor cursor(m_editor->document());
  // Position 9 falls between f and n, so the opening tag becomes "$fxn$". No closing tag matches
  // it, and the colouring has to follow the change down to the last line.
  cursor.setPosition(9);
  cursor.insertText("x");
  EXPECT_TRUE(isString(2, 8));
  EXPECT_TRUE(isString(3, 0));
  cursor.setPosition(9);
  cursor.deleteChar();
  EXPECT_FALSE(isString(3, 0));

  // SQLite has no dollar quotes: only its own literal, from 'x on, stays.
  const std::string file = m_temp / "data.db";
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &handle), SQLITE_OK);
  sqlite3_exec(handle, "PRAGMA user_version = 1", nullptr, nullptr, nullptr);
  sqlite3_close(handle);
  ASSERT_TRUE(Db()->ConnectAccess(file.c_str(), "Microsoft.Jet.OLEDB.4.0")) << Db()->GetError();
  // The connection changed, and the editor only takes up the new dialect when it gets the focus.
  Refocus();
  EXPECT_FALSE(isString(0, 8));
  EXPECT_FALSE(isString(1, 0));
  EXPECT_TRUE(isString(1, 3));
  EXPECT_TRUE(isString(2, 0));
}

}  // namespace
