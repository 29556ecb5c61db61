/*
 * Drives the browser's tree commands end to end. Each test starts the frame with a recorder,
 * connects to a SQLite file or a scripted server, and selects a tree item with the tree focused.
 * It then runs a command id or checks whether it is available. Finally it inspects the written
 * file, the recorded choosers and messages, the log or the statements the server received. Dialog
 * answers are queued with AnswerFile or AnswerMessage before the command that asks is run. Exports
 * are awaited with WaitExportEnd before their output is read.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/shell/CommandIds.h"
#include "controls/ProgressStatusBar.h"
#include "tests/browser/BrowserTestSupport.h"
#include "tests/support/ReadFile.h"
#include "tests/support/db/ScriptedProvider.h"

namespace {

using vantrel::test::BrowserTest;
using vantrel::test::FileLogin;
using vantrel::test::ReadFile;
using vantrel::test::ScriptedProvider;
using Names = std::vector<std::string>;

class TreeActionsTest : public BrowserTest {
 protected:
  // Selects item with the tree focused, so the tree is the active view.
  void Select(QTreeWidgetItem* item) {
    FocusTree();
    Tree().setCurrentItem(item);
  }
  // Tests create files under this folder before StartWithRecorder, so the SQL files tree lists
  // them when the frame starts.
  std::filesystem::path SqlFolder() const { return std::filesystem::path(Base()) / "sql"; }
};

TEST_F(TreeActionsTest, ExportsEveryAwkwardTableAsCsvAndHtml) {
  StartWithRecorder();
  ASSERT_TRUE(Connect(FileLogin(MakeAwkwardDatabase())));
  // Numbers each table's output files so that no export reuses an earlier file; n advances only on
  // the html line, so the first table writes out0.csv and out0.html.
  int n = 0;
  for (const std::string& table : vantrel::test::AwkwardTableNames()) {
    Select(Find(View().TablesRoot(), table));
    const std::string csv = m_temp / ("out" + std::to_string(n) + ".csv");
    const std::string html = m_temp / ("out" + std::to_string(n++) + ".html");
    m_dialogs.AnswerFile(csv);
    ASSERT_TRUE(Run(ID_EXPORT_CSV)) << table;
    ASSERT_TRUE(WaitExportEnd());
    // Every field is quoted and every row, header included, ends with a comma and CRLF, whatever
    // characters the table name holds.
    EXPECT_EQ(ReadFile(csv), "\"id\",\"name\",\r\n\"1\",\"one\",\r\n\"2\",\"two\",\r\n") << table;
    m_dialogs.AnswerFile(html);
    ASSERT_TRUE(Run(ID_EXPORT_HTML)) << table;
    ASSERT_TRUE(WaitExportEnd());
    // Only the header and first row are looked for, since the HTML export surrounds the rows with
    // other markup.
    EXPECT_NE(ReadFile(html).find("<tr><td>id</td><td>name</td></tr>\r\n<tr><td>1</td><td>one</td></tr>\r\n"),
              std::string::npos)
        << table;
  }
  // Each loop pass asks once for CSV and then once for HTML, so chooser 0 is the first table's CSV
  // export and chooser 1 its HTML export.
  const std::vector<vantrel::ui::FileChooserRequest> choosers = m_dialogs.FileChoosers();
  ASSERT_GE(choosers.size(), 2u);
  EXPECT_TRUE(choosers[0].save);
  EXPECT_TRUE(choosers[0].overwritePrompt);
  EXPECT_EQ(choosers[0].initialFolder, Base());
  EXPECT_EQ(choosers[0].initialFileName, "*.csv");
  EXPECT_EQ(choosers[0].defaultExtension, "csv");
  EXPECT_EQ(choosers[0].filters,
            (std::vector<vantrel::ui::FileFilter>{{"CSV形式(*.csv)", "*.csv"}, {"すべてのファイル(*.*)", "*.*"}}));
  EXPECT_EQ(choosers[1].defaultExtension, "html");
  EXPECT_EQ(choosers[1].filters[0], (vantrel::ui::FileFilter{"HTML形式(*.htm;*.html)", "*.htm;*.html"}));
  EXPECT_EQ(MessageTexts().size(), 1u);  // the login's question only: an export ends silently
}

TEST_F(TreeActionsTest, ExportReplacesAnExistingFileAndCancelWritesNothing) {
  StartWithRecorder();
  ASSERT_TRUE(Connect(FileLogin(MakeAwkwardDatabase())));
  Select(Find(View().TablesRoot(), "plain"));
  const std::string existing = m_temp / "existing.csv";
  // Fills the file with 10000 bytes, far more than the export writes, so any leftover x after the
  // export would show the file was not replaced.
  std::ofstream(existing) << std::string(10000, 'x');
  m_dialogs.AnswerFile(existing);
  ASSERT_TRUE(Run(ID_EXPORT_CSV));
  ASSERT_TRUE(WaitExportEnd());
  EXPECT_EQ(ReadFile(existing), "\"id\",\"name\",\r\n\"1\",\"one\",\r\n\"2\",\"two\",\r\n");

  // Answering with no file acts as a cancel: the chooser is still asked, which raises the count to
  // 2, but the file keeps the first export's bytes.
  m_dialogs.AnswerFile(std::nullopt);
  ASSERT_TRUE(Run(ID_EXPORT_CSV));
  ASSERT_TRUE(WaitExportEnd());
  EXPECT_EQ(m_dialogs.FileChoosers().size(), 2u);
  EXPECT_EQ(ReadFile(existing), "\"id\",\"name\",\r\n\"1\",\"one\",\r\n\"2\",\"two\",\r\n");
}

TEST_F(TreeActionsTest, ExportOffersOnlyTablesAndReportsAnUnwritableFile) {
  StartWithRecorder();
  ASSERT_TRUE(Connect(FileLogin(MakeAwkwardDatabase())));
  Select(Find(View().ViewsRoot(), "v_plain"));
  Frame().Router()->UpdateCommandStates();
  EXPECT_FALSE(Available(ID_EXPORT_CSV));
  EXPECT_FALSE(Available(ID_EXPORT_HTML));
  // The tables root is not itself a table, so export stays off.
  Select(View().TablesRoot());
  EXPECT_FALSE(Available(ID_EXPORT_CSV));
  Select(Find(View().TablesRoot(), "we\"ird"));
  EXPECT_TRUE(Available(ID_EXPORT_CSV));
  EXPECT_TRUE(Available(ID_EXPORT_HTML));

  // The folder does not exist, so opening the file for writing fails.
  const std::string bad = m_temp / "no such folder/x.csv";
  m_dialogs.AnswerFile(bad);
  const std::size_t shown = MessageTexts().size();
  ASSERT_TRUE(Run(ID_EXPORT_CSV));
  ASSERT_TRUE(WaitExportEnd());
  ASSERT_EQ(MessageTexts().size(), shown + 1);
  // The message puts the system error on its own line after the path and failure text; the log
  // line joins them with " : " and ends with CRLF.
  EXPECT_EQ(MessageTexts().back(), bad + " の書き込みに失敗しました\nNo such file or directory");
  EXPECT_NE(Log().find(bad + " の書き込みに失敗しました : No such file or directory\r\n"), std::string::npos);
  // The progress bar is hidden again after a failed export.
  EXPECT_FALSE(qobject_cast<CProgressStatusBar*>(Frame().statusBar())->GetProgressBar()->isVisible());
}

TEST_F(TreeActionsTest, LargeExportKeepsTheWindowServedAndShowsProgress) {
  const std::string file = m_temp / "large.db";
  {
    // Builds a 50000-row table with a recursive CTE before the frame starts, so the export takes
    // long enough to watch.
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 "create table big (id integer, text text);"
                 "with recursive c(i) as (select 1 union all select i + 1 from c where i < 50000)"
                 " insert into big select i, 'row ' || i from c;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  CMainFrame& frame = StartWithRecorder();
  ASSERT_TRUE(Connect(FileLogin(file)));
  Select(Find(View().TablesRoot(), "big"));
  const std::string csv = m_temp / "big.csv";
  m_dialogs.AnswerFile(csv);
  // Runs as soon as the window takes its next event.
  bool served = false;
  bool progressShown = false;
  std::string status;
  // Posted before Run with zero delay, so it fires at the next pass of the event loop. Finding
  // served true afterwards shows the window kept handling events during the export. It also
  // records the progress bar and status text at that moment.
  QTimer::singleShot(0, [&] {
    served = true;
    progressShown = qobject_cast<CProgressStatusBar*>(frame.statusBar())->GetProgressBar()->isVisible();
    status = frame.StatusMessage();
  });
  ASSERT_TRUE(Run(ID_EXPORT_CSV));
  ASSERT_TRUE(WaitExportEnd());
  EXPECT_TRUE(served);
  EXPECT_TRUE(progressShown);
  // rfind at position 0 is a prefix test: the status must start with the export text, followed by
  // whatever progress it shows.
  EXPECT_EQ(status.rfind("エクスポートしています... ", 0), 0u) << status;
  EXPECT_FALSE(qobject_cast<CProgressStatusBar*>(frame.statusBar())->GetProgressBar()->isVisible());
  const std::string bytes = ReadFile(csv);
  // 50001 newlines are the header line plus the 50000 rows.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 50001);
  EXPECT_NE(bytes.find("\"50000\",\"row 50000\",\r\n"), std::string::npos);
}

TEST_F(TreeActionsTest, DeletingAnSqlFileAsksFirstAndRefillsTheFiles) {
  std::filesystem::create_directories(SqlFolder());
  for (const char* name : {"keep.sql", "gone.sql"}) std::ofstream(SqlFolder() / name) << "select 1;";
  StartWithRecorder();
  const std::string gone = (SqlFolder() / "gone.sql").string();
  Select(Find(View().SqlFilesRoot(), "gone.sql"));
  EXPECT_TRUE(Available(ID_SQLFILE_DELETE));
  // Cancelling the confirmation leaves the file and the tree's list as they were.
  m_dialogs.AnswerMessage(vantrel::ui::IDCANCEL);
  ASSERT_TRUE(Run(ID_SQLFILE_DELETE));
  EXPECT_TRUE(std::filesystem::exists(gone));
  EXPECT_EQ(Children(View().SqlFilesRoot()), (Names{"gone.sql", "keep.sql"}));

  m_dialogs.AnswerMessage(vantrel::ui::IDOK);
  ASSERT_TRUE(Run(ID_SQLFILE_DELETE));
  EXPECT_FALSE(std::filesystem::exists(gone));
  // After OK the file is deleted and the tree is refilled with the remaining file only.
  EXPECT_EQ(Children(View().SqlFilesRoot()), Names{"keep.sql"});
  const auto asked = m_dialogs.Messages();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].text, asked[0].text);
  EXPECT_EQ(asked[0].text, gone + " を削除しますか？");
  // Both confirmations show the full path, and the box offers OK and Cancel.
  EXPECT_EQ(asked[0].flags & vantrel::ui::MB_TYPEMASK, vantrel::ui::MB_OKCANCEL);

  // Folders and the root are not files.
  Select(View().SqlFilesRoot());
  EXPECT_FALSE(Available(ID_SQLFILE_DELETE));
}

TEST_F(TreeActionsTest, OpenFolderOpensTheFolderOfAFileAndFoldersThemselves) {
  std::filesystem::create_directories(SqlFolder() / "sub.d");
  std::ofstream(SqlFolder() / "sub.d" / "q.sql") << "select 1;";
  StartWithRecorder();
  QTreeWidgetItem* folder = Find(View().SqlFilesRoot(), "sub.d");
  ASSERT_NE(folder, nullptr);
  struct Case {
    QTreeWidgetItem* item;
    std::string opened;
  };
  // A file opens the folder that holds it, a folder opens itself, and the root opens the sql
  // folder.
  const Case cases[] = {
      {folder->child(0), (SqlFolder() / "sub.d").string()},
      {folder, (SqlFolder() / "sub.d").string()},
      {View().SqlFilesRoot(), SqlFolder().string()},
  };
  for (const Case& c : cases) {
    Select(c.item);
    ASSERT_TRUE(Run(ID_SQLFILE_OPEN_FOLDER));
    ASSERT_FALSE(m_dialogs.ShellOpened().empty());
    EXPECT_EQ(m_dialogs.ShellOpened().back(), c.opened);
  }
  Select(View().TablesRoot());
  EXPECT_FALSE(Available(ID_SQLFILE_OPEN_FOLDER));
}

class ScriptedActionsTest : public TreeActionsTest {
 protected:
  void SetUp() override {
    TreeActionsTest::SetUp();
    // The table name holds a closing bracket and one procedure name holds a quote and a bracket,
    // so the tests can see how names are quoted.
    m_server.SetTables(ScriptedProvider::MakeTables({{"T]1", "TABLE"}}));
    m_server.ScriptProcedures({"keep", "O'Brien]proc"});
  }
  bool ConnectServer() { return Connect(vantrel::test::ServerLogin("srv", "u", "p", "sales", false)); }
  ScriptedProvider m_server;
};

TEST_F(ScriptedActionsTest, DroppingAProcedureQuotesItsNameAndRefillsTheTree) {
  StartWithRecorder();
  ASSERT_TRUE(ConnectServer());
  // The closing bracket inside the name is doubled and the whole name is wrapped in brackets, so
  // O'Brien]proc becomes [O'Brien]]proc]; the quote is left as it is.
  m_server.AnswerNoResult("DROP PROCEDURE [O'Brien]]proc]");
  Select(Find(View().ProceduresRoot(), "O'Brien]proc"));
  EXPECT_TRUE(Available(ID_TOOL_DROP_PROCEDURE));
  // Scripted before the drop, so the refill that follows lists only keep.
  m_server.ScriptProcedures({"keep"});  // what the server lists after the drop
  const std::size_t shown = MessageTexts().size();
  ASSERT_TRUE(Run(ID_TOOL_DROP_PROCEDURE));
  // The last statement sent is the procedure listing, which shows the tree was refilled after the
  // drop.
  EXPECT_EQ(m_server.Statements().back(), "select name from sysobjects where xtype='P'");
  EXPECT_EQ(Children(View().ProceduresRoot()), Names{"keep"});
  EXPECT_EQ(MessageTexts().size(), shown);  // a successful drop shows nothing

  // A refused drop shows one message carrying the server's text.
  m_server.AnswerError("DROP PROCEDURE [keep]", "permission denied");
  Select(Find(View().ProceduresRoot(), "keep"));
  ASSERT_TRUE(Run(ID_TOOL_DROP_PROCEDURE));
  ASSERT_EQ(MessageTexts().size(), shown + 1);
  EXPECT_NE(MessageTexts().back().find("permission denied"), std::string::npos);
  EXPECT_EQ(Children(View().ProceduresRoot()), Names{"keep"});  // refilled all the same

  // Dropping a procedure is not offered for a table.
  Select(Find(View().TablesRoot(), "T]1"));
  EXPECT_FALSE(Available(ID_TOOL_DROP_PROCEDURE));
}

TEST_F(ScriptedActionsTest, ExportOnTheServerQuotesWithBracketsAndWritesBinaryAndNull) {
  StartWithRecorder();
  ASSERT_TRUE(ConnectServer());
  // Answers the bracket-quoted select with one row holding an integer, two binary bytes and a
  // null.
  m_server.AnswerRows(
      "SELECT * FROM [T]]1]", vantrel::test::Fields({{"id", 3}, {"data", 128}, {"memo", 200}}),
      {{ado::Variant::FromI4(7), ado::Variant::FromBinary(std::string("\x01\xAB", 2)), ado::Variant::MakeNull()}});
  Select(Find(View().TablesRoot(), "T]1"));
  const std::string csv = m_temp / "server.csv";
  m_dialogs.AnswerFile(csv);
  ASSERT_TRUE(Run(ID_EXPORT_CSV));
  ASSERT_TRUE(WaitExportEnd());
  // Binary is written as 0x followed by the hex of each byte (01 and AB give 0x01AB), and null as
  // an empty quoted field.
  EXPECT_EQ(ReadFile(csv), "\"id\",\"data\",\"memo\",\r\n\"7\",\"0x01AB\",\"\",\r\n");

  // A failed query is one log line and no chooser.
  m_server.AnswerError("SELECT * FROM [T]]1]", "table is locked");
  // The chooser count is taken first, so the check below shows the failing query ended the export
  // before any file was asked for.
  const std::size_t choosers = m_dialogs.FileChoosers().size();
  ASSERT_TRUE(Run(ID_EXPORT_CSV));
  ASSERT_TRUE(WaitExportEnd());
  EXPECT_EQ(m_dialogs.FileChoosers().size(), choosers);
  EXPECT_NE(Log().find("table is locked"), std::string::npos);
}

TEST_F(ScriptedActionsTest, WhileARunHoldsTheSessionTheTreeLeavesItAlone) {
  StartWithRecorder();
  ASSERT_TRUE(ConnectServer());
  // The server holds this statement until it is cancelled, so the run keeps the session busy.
  m_server.AnswerWhenCancelled("WAITFOR DELAY '01:00'", "cancelled");
  const std::string slow = "WAITFOR DELAY '01:00'";
  // Sends the statement through the document's execute hint, then waits until the server has
  // received it, so the run is in progress for the checks below.
  Frame().GetDocument()->UpdateAllViews(nullptr, HINT_EXECUTE_SQL, &slow);
  ASSERT_TRUE(WaitFor([this] {
    const auto sql = m_server.Statements();
    return !sql.empty() && sql.back() == "WAITFOR DELAY '01:00'";
  }));
  // Holds the statement count, so the checks below can show the tree sends nothing while the run
  // holds the session.
  const std::size_t sent = m_server.Statements().size();

  Select(Find(View().TablesRoot(), "T]1"));
  EXPECT_FALSE(Available(ID_EXPORT_CSV));
  EXPECT_FALSE(Available(ID_EXPORT_HTML));
  Select(Find(View().ProceduresRoot(), "keep"));
  EXPECT_FALSE(Available(ID_TOOL_DROP_PROCEDURE));
  DoubleClick(Find(View().ProceduresRoot(), "keep"));
  EXPECT_EQ(m_server.Statements().size(), sent);  // no sp_helptext beside the run
  // No two statements were ever in flight at once.
  EXPECT_FALSE(m_server.SawOverlap());

  // Refresh ends the run first, then fills the tree.
  FocusTree();
  ASSERT_TRUE(Run(ID_REFRESH_PANE));
  // After the refresh the result view no longer holds the exec thread, and the tree again shows
  // both procedures scripted in SetUp.
  EXPECT_FALSE(Frame().ResultView()->IsExecThreadHeld());
  EXPECT_EQ(Children(View().ProceduresRoot()), (Names{"keep", "O'Brien]proc"}));
  EXPECT_FALSE(m_server.SawOverlap());
}

}  // namespace
