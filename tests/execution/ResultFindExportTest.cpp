// Find in the result grid and export of a result, through the real window's
// widgets (keys, clicks, the grid's context menu) on a SQLite file, SQLite
// through ODBC and the test PostgreSQL.

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QToolButton>
#include <QTest>

#include "app/execution/GridFind.h"
#include "app/execution/MarkListCtrl.h"
#include "app/execution/MarkListModel.h"
#include "app/execution/ResultExport.h"
#include "app/execution/ResultFindBar.h"
#include "app/execution/ResultView.h"
#include "app/shell/CommandIds.h"
#include "app/shell/Hints.h"
#include "app/shell/TolvaneDoc.h"
#include "controls/ProgressStatusBar.h"
#include "platform/core/TextCodec.h"
#include "tests/frame/FrameTestSupport.h"
#include "tests/support/ReadFile.h"
#include "tests/support/db/Backend.h"

namespace {

using vantrel::test::Backend;
using vantrel::test::BackendName;
using vantrel::test::ReadFile;
namespace fs = std::filesystem;

// Returns an empty string for an unset variable, so callers can test for absence with empty(). The
// Postgres skip in SetUp and the ODBC login both rely on this.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

// AppendShownText appends a cell's text as the grid shows it, and the search compares against that
// form. Each line break becomes one space, and a CR LF pair counts as one break, so "a\r\n\r\nb"
// gives two spaces. A CR followed by one of the multibyte separators also collapses to one space.
// An incomplete multibyte sequence is copied unchanged.
TEST(GridFindTextTest, CellsAreComparedAsTheGridShowsThem) {
  struct Case {
    const char* cell;
    bool fold;
    const char* shown;
  };
  const Case cases[] = {
      {"Plain ASCII", false, "Plain ASCII"},
      {"Plain ASCII", true, "plain ascii"},
      {"a\r\nb", false, "a b"},
      {"a\nb\rc", false, "a b c"},
      {"a\r\n\r\nb", false, "a  b"},
      {"a\xE2\x80\xA8" "b\xE2\x80\xA9" "c", false, "a b c"},
      {"a\r\xE2\x80\xA8" "b", false, "a b"},
      // Only ASCII letters fold; full-width letters and Japanese stay.
      {"ＡＢＣ日本語XYZ", true, "ＡＢＣ日本語xyz"},
      {"\xE2\x80", false, "\xE2\x80"},
  };
  for (const Case& c : cases) {
    std::string shown;
    CGridFind::AppendShownText(c.cell, c.fold, shown);
    EXPECT_EQ(shown, c.shown) << c.cell;
  }
}

// Case-insensitive "X" matches the cells x1 at (0,0) and x2 at (1,1). Start (-1,-1) means no
// current cell: a forward search then begins at the top, and a backward one at the bottom.
// Starting forward from (1,1), the scan passes row 2, wraps and lands on (0,0) with wrapped set.
// Starting forward from the last cell (2,1) also wraps.
TEST(GridFindTextTest, WrapsOnceRoundAndVisitsTheStartCellLast) {
  CMarkListModel model;
  model.InsertColumn(0, "a");
  model.InsertColumn(1, "b");
  CMarkListModel::Batch batch;
  // Rows: (x1, -), (-, x2), (-, -).
  batch.AddRow();
  batch.AddCell("x1");
  batch.AddCell("-");
  batch.AddRow();
  batch.AddCell("-");
  batch.AddCell("x2");
  batch.AddRow();
  batch.AddCell("-");
  batch.AddCell("-");
  model.AppendRows(std::move(batch));
  struct Case {
    bool forward;
    int row;
    int column;
    int foundRow;
    int foundColumn;
    bool wrapped;
  };
  const Case cases[] = {
      {true, -1, -1, 0, 0, false}, {true, 0, 0, 1, 1, false}, {true, 1, 1, 0, 0, true},
      {false, -1, -1, 1, 1, false}, {false, 1, 1, 0, 0, false}, {false, 0, 0, 1, 1, true},
      {true, 2, 1, 0, 0, true},
  };
  for (const Case& c : cases) {
    CGridFind find;
    find.Begin(model, "X", false, c.forward, c.row, c.column);
    // A deadline of time_point::max lets one Continue call scan the whole model, so Continue is
    // expected to return true here.
    ASSERT_TRUE(find.Continue(std::chrono::steady_clock::time_point::max()));
    ASSERT_TRUE(find.Found().has_value()) << c.forward << c.row << c.column;
    EXPECT_EQ(find.Found()->row, c.foundRow) << c.forward << c.row << c.column;
    EXPECT_EQ(find.Found()->column, c.foundColumn) << c.forward << c.row << c.column;
    EXPECT_EQ(find.Found()->wrapped, c.wrapped) << c.forward << c.row << c.column;
  }
  // The only match is the start cell: found last, after going round.
  CGridFind find;
  find.Begin(model, "x2", true, true, 1, 1);
  ASSERT_TRUE(find.Continue(std::chrono::steady_clock::time_point::max()));
  ASSERT_TRUE(find.Found().has_value());
  EXPECT_EQ(find.Found()->row, 1);
  EXPECT_TRUE(find.Found()->wrapped);
  // Here the boolean argument is match-case, so "X2" misses "x2". The scan then goes all the way
  // round and reports no match.
  find.Begin(model, "X2", true, true, 1, 1);
  ASSERT_TRUE(find.Continue(std::chrono::steady_clock::time_point::max()));
  EXPECT_FALSE(find.Found().has_value());
}

// The middle argument marks a real NULL cell, which is written as empty. A string cell that merely
// reads "(NULL)" with mark 0 keeps its text. Only a boolean column turns "TRUE(-1)" into -1 and
// "FALSE(0)" into 0. Other text, such as "true" or an embedded CR LF, passes through untouched.
TEST(ResultExportTextTest, NullIsEmptyAndOnlyABooleanColumnsWordsBecomeNumbers) {
  struct Case {
    const char* cell;
    int mark;
    bool boolean;
    const char* written;
  };
  const Case cases[] = {
      {"(NULL)", 1, false, ""},     {"(NULL)", 0, false, "(NULL)"}, {"(NULL)", 1, true, ""},
      {"TRUE(-1)", 0, true, "-1"},  {"FALSE(0)", 0, true, "0"},     {"TRUE(-1)", 0, false, "TRUE(-1)"},
      {"true", 0, true, "true"},    {"a\r\nb", 0, false, "a\r\nb"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResultExportText(c.cell, c.mark, c.boolean), c.written) << c.cell << c.mark << c.boolean;
  }
}

// A NULL, a double quote, a comma, a line break, markup, Japanese and booleans.
const char* const kRowsQuery = "SELECT id, name, flag FROM t ORDER BY id";
// Index of the name column in kRowsQuery's id, name, flag order. Find tests use it to check which
// cell becomes current.
constexpr int kNameColumn = 1;

// The grid's rows of kRowsQuery.
const std::vector<std::vector<std::string>> kGrid = {
    {"1", "plain", "TRUE(-1)"},
    {"2", "(NULL)", "FALSE(0)"},
    {"3", "say \"hi\", ok", "(NULL)"},
    {"4", "two\nlines", "TRUE(-1)"},
    {"5", "<日本語> & テキスト", "FALSE(0)"},
};

// Every field is double-quoted and followed by a comma, including the last one, and each line ends
// in CR LF.
const char* const kCsvHeader = "\"id\",\"name\",\"flag\",\r\n";
// Row 2's NULL name and row 3's NULL flag become empty quoted fields. Inner double quotes are
// doubled. Row 4's LF stays raw inside the quotes. Booleans are written as -1 and 0.
const char* const kCsvRows[] = {
    "\"1\",\"plain\",\"-1\",\r\n",
    "\"2\",\"\",\"0\",\r\n",
    "\"3\",\"say \"\"hi\"\", ok\",\"\",\r\n",
    "\"4\",\"two\nlines\",\"-1\",\r\n",
    "\"5\",\"<日本語> & テキスト\",\"0\",\r\n",
};
// The header row of the table holds the column names as plain cells.
const char* const kHtmlHead =
    "<html lang=\"ja\">\r\n<head>\r\n<title></title>\r\n</head>\r\n<body>\r\n<table border>\r\n"
    "<tr><td>id</td><td>name</td><td>flag</td></tr>\r\n";
// Quotes and markup in a cell are escaped as entities (&quot;, &lt;, &gt;, &amp;). The LF in row 4
// and the Japanese text are kept as they are.
const char* const kHtmlRows[] = {
    "<tr><td>1</td><td>plain</td><td>-1</td></tr>\r\n",
    "<tr><td>2</td><td></td><td>0</td></tr>\r\n",
    "<tr><td>3</td><td>say &quot;hi&quot;, ok</td><td></td></tr>\r\n",
    "<tr><td>4</td><td>two\nlines</td><td>-1</td></tr>\r\n",
    "<tr><td>5</td><td>&lt;日本語&gt; &amp; テキスト</td><td>0</td></tr>\r\n",
};
// The tail has no final CR LF, unlike every line before it.
const char* const kHtmlTail = "</table>\r\n</body>\r\n</html>";

// The bytes of an export: the text fits cp932, so the file is cp932.
std::string Cp932(const std::string& utf8) {
  // Conversion is expected to succeed because all expected text is representable in cp932. A
  // failure is reported and still returns whatever bytes were produced.
  std::string bytes;
  EXPECT_TRUE(vantrel::codec::Utf8ToCp932(utf8, bytes));
  return bytes;
}

// Each test starts the real main window through FrameTest, connects to the back end given by the
// parameter, and drives the result view through its widgets. It checks the grid, the find bar, the
// export files, the dialogs and the log.
class ResultGridTest : public vantrel::test::FrameTest, public ::testing::WithParamInterface<Backend> {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // The PostgreSQL case needs a test server whose port comes from the environment. Without it
    // the test is skipped rather than failed.
    if (GetParam() == Backend::Postgres && Env("VANTREL_PG_PORT").empty()) {
      GTEST_SKIP() << "no test PostgreSQL (scripts/pg-test-server)";
    }
    // Exports go into this folder, so a test can list it and see only the target files.
    fs::create_directories(m_temp / "out");
    CMainFrame& frame = Start();
    ASSERT_NO_FATAL_FAILURE(ConnectWithTable());
    // The login dialog that closed left no window active: keys go nowhere.
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  }

  // Connects to the back end, which holds the table t of kRowsQuery.
  void ConnectWithTable() {
    // The PostgreSQL rows are created through the program's own connection. A temporary table
    // exists only in that session, so a later ExecSQL on the same connection still sees it.
    if (GetParam() == Backend::Postgres) {
      ASSERT_TRUE(Connect(vantrel::test::OdbcLogin(
          "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + Env("VANTREL_PG_PORT"), Env("VANTREL_PG_USER"),
          Env("VANTREL_PG_PASSWORD"), Env("VANTREL_PG_DB"))));
      ASSERT_TRUE(Frame().GetDatabase()->IsConnected());
      // A table of this session alone: tests in parallel never meet.
      for (const char* sql :
           {"CREATE TEMP TABLE t (id integer, name varchar(40), flag boolean)",
            "INSERT INTO t VALUES (1, 'plain', true), (2, NULL, false), (3, 'say \"hi\", ok', NULL), "
            "(4, 'two\nlines', true), (5, '<日本語> & テキスト', false)"}) {
        Frame().GetDatabase()->ExecSQL(sql);
        ASSERT_STREQ(Frame().GetDatabase()->GetError(), "") << sql;
      }
      return;
    }
    // For both SQLite back ends, the file is built directly with the sqlite3 library before
    // logging in. Flags are stored as 1 and 0; because the column is declared boolean, the grid
    // shows them as TRUE(-1) and FALSE(0).
    const std::string file = m_temp / "data.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const char* sql =
        "CREATE TABLE t (id integer, name varchar(40), flag boolean);"
        "INSERT INTO t VALUES (1, 'plain', 1), (2, NULL, 0), (3, 'say \"hi\", ok', NULL), "
        "(4, 'two\nlines', 1), (5, '<日本語> & テキスト', 0);";
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    if (GetParam() == Backend::SqliteFile) {
      ASSERT_TRUE(Connect(vantrel::test::FileLogin(file)));
    } else {
      ASSERT_TRUE(Connect(vantrel::test::OdbcLogin("Driver={SQLite3};Database=" + file, "", "", "")));
    }
    ASSERT_TRUE(Frame().GetDatabase()->IsConnected());
  }

  CResultView& View() { return *Frame().ResultView(); }
  CMarkListCtrl& List() { return *View().List(); }
  CResultFindBar& Bar() { return *View().FindBar(); }

  // Posts the run hint to every view with a pointer to sql and returns without waiting for the run
  // to finish.
  void SendExecute(const std::string& sql) { Frame().GetDocument()->UpdateAllViews(nullptr, HINT_EXECUTE_SQL, &sql); }
  void Execute(const std::string& sql) {
    SendExecute(sql);
    // The run counts as finished once the result view no longer holds its execution thread.
    ASSERT_TRUE(WaitFor([this] { return !View().IsExecThreadHeld(); }));
  }
  // rows rows of an id and a short text.
  std::string CountQuery(long rows) const {
    const std::string n = std::to_string(rows);
    if (GetParam() == Backend::Postgres) {
      return "SELECT i AS id, 'row ' || i AS name FROM generate_series(1, " + n + ") i";
    }
    return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " + n +
           ") SELECT x AS id, 'row ' || x AS name FROM c";
  }
  // Counts towards 10^12, so the run never ends during a test and must be stopped with
  // ID_SQL_STOP.
  static std::string EndlessQuery() {
    return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000000000) SELECT x FROM c";
  }

  // Reads each cell's shown text, row by row, for comparison with kGrid.
  std::vector<std::vector<std::string>> Grid() {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < List().GetItemCount(); ++r) {
      std::vector<std::string> row;
      for (int c = 0; c < List().GetColumnCount(); ++c) row.push_back(List().GetItemText(r, c));
      rows.push_back(row);
    }
    return rows;
  }

  // Clicks a cell of the grid, with modifiers, as the user does.
  void ClickCell(int row, int column, Qt::KeyboardModifiers modifiers = {}) {
    const QModelIndex index = List().Model()->index(row, column);
    List().scrollTo(index);
    QTest::mouseClick(List().viewport(), Qt::LeftButton, modifiers, List().visualRect(index).center());
  }
  // Gives (-1, -1) when the grid has no current cell, because an invalid QModelIndex reports -1 as
  // its row and column.
  std::pair<int, int> Current() {
    const QModelIndex index = List().currentIndex();
    return {index.row(), index.column()};
  }

  // The context menu's export entry for format.
  QAction* ExportEntry(const std::unique_ptr<QMenu>& menu, ExportFormat format) {
    const QString text =
        QString::fromUtf8(format == ExportFormat::Csv ? CResultView::kExportCsvText : CResultView::kExportHtmlText);
    for (QAction* action : menu->actions()) {
      if (action->text() == text) return action;
    }
    ADD_FAILURE() << "no entry " << text.toStdString();
    return nullptr;
  }
  // A fresh context menu is built on each call. Both export entries are expected to share one
  // enabled state, and the CSV entry's state is returned.
  bool EntriesEnabled() {
    const std::unique_ptr<QMenu> menu = View().CreateContextMenu();
    QAction* csv = ExportEntry(menu, ExportFormat::Csv);
    QAction* html = ExportEntry(menu, ExportFormat::Html);
    EXPECT_EQ(csv != nullptr && csv->isEnabled(), html != nullptr && html->isEnabled());
    return csv != nullptr && csv->isEnabled();
  }
  // Chooses the format's entry of the grid's context menu, answering the
  // file chooser with path; the export has started (or nothing happened).
  void ChooseExport(ExportFormat format, const std::string& path) {
    m_dialogs.AnswerFile(path);
    const std::unique_ptr<QMenu> menu = View().CreateContextMenu();
    QAction* entry = ExportEntry(menu, format);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
  }
  // Waits until the export started by ChooseExport has finished, successfully or not.
  void Export(ExportFormat format, const std::string& path) {
    ASSERT_NO_FATAL_FAILURE(ChooseExport(format, path));
    ASSERT_TRUE(WaitFor([this] { return !View().IsExportRunning(); }));
  }

  // Ctrl+F in the grid, the text typed into the bar.
  void OpenFind(const std::string& text) {
    List().setFocus();
    QTest::keyClick(&List(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(Bar().isVisible());
    ASSERT_TRUE(Bar().TextEdit()->hasFocus());
    // QTest types ASCII keys only.
    Bar().TextEdit()->setText(QString::fromStdString(text));
  }
  // Returns false if the bar is still searching when WaitFor gives up.
  bool WaitFindEnd() {
    return WaitFor([this] { return !Bar().IsSearching(); });
  }
};

TEST_P(ResultGridTest, ExportsEveryRowOrTheSelectedRowsByteForByte) {
  ASSERT_NO_FATAL_FAILURE(Execute(kRowsQuery));
  ASSERT_EQ(Grid(), kGrid);
  const std::string csv = m_temp / "out/all.csv";
  const std::string html = m_temp / "out/all.html";
  ASSERT_NO_FATAL_FAILURE(Export(ExportFormat::Csv, csv));
  std::string expected = kCsvHeader;
  for (const char* row : kCsvRows) expected += row;
  // Expected text is converted to cp932 before comparing, since the export writes cp932 bytes
  // rather than UTF-8.
  EXPECT_EQ(ReadFile(csv), Cp932(expected));
  ASSERT_NO_FATAL_FAILURE(Export(ExportFormat::Html, html));
  expected = kHtmlHead;
  for (const char* row : kHtmlRows) expected += row;
  expected += kHtmlTail;
  EXPECT_EQ(ReadFile(html), Cp932(expected));

  // One row selected is no selection to export: every row is written.
  ClickCell(1, 0);
  ASSERT_EQ(List().GetSelectedCount(), 1);
  ASSERT_NO_FATAL_FAILURE(Export(ExportFormat::Csv, csv));
  // Only the size is compared, because the full content was already checked for the all-rows
  // export above.
  EXPECT_EQ(ReadFile(csv).size(), Cp932(kCsvHeader + std::string(kCsvRows[0]) + kCsvRows[1] + kCsvRows[2] +
                                         kCsvRows[3] + kCsvRows[4])
                                      .size());

  // Rows 2, 3 and 5 selected by clicks: only they are written, in grid order.
  ClickCell(4, 1, Qt::ControlModifier);
  ClickCell(2, 2, Qt::ControlModifier);
  ASSERT_EQ(List().GetSelectedRows(), (std::vector<int>{1, 2, 4}));
  ASSERT_NO_FATAL_FAILURE(Export(ExportFormat::Csv, csv));
  // Rows are written in grid order, even though they were clicked in the order 1, 4, 2.
  EXPECT_EQ(ReadFile(csv), Cp932(kCsvHeader + std::string(kCsvRows[1]) + kCsvRows[2] + kCsvRows[4]));
  ASSERT_NO_FATAL_FAILURE(Export(ExportFormat::Html, html));
  EXPECT_EQ(ReadFile(html), Cp932(kHtmlHead + std::string(kHtmlRows[1]) + kHtmlRows[2] + kHtmlRows[4] + kHtmlTail));

  // The file chooser is the table export's; no message, and the log is quiet.
  const std::vector<vantrel::ui::FileChooserRequest> choosers = m_dialogs.FileChoosers();
  ASSERT_EQ(choosers.size(), 5u);
  EXPECT_TRUE(choosers[0].save);
  EXPECT_TRUE(choosers[0].overwritePrompt);
  EXPECT_EQ(choosers[0].initialFolder, Base());
  EXPECT_EQ(choosers[0].initialFileName, "*.csv");
  EXPECT_EQ(choosers[1].initialFileName, "*.htm;*.html");
  EXPECT_EQ(choosers[1].defaultExtension, "html");
  EXPECT_EQ(Log().find("エクスポート"), std::string::npos);
  // Nothing but the targets in the folder.
  std::vector<std::string> names;
  // An export leaves no extra file beside its target.
  for (const auto& entry : fs::directory_iterator(m_temp / "out")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"all.csv", "all.html"}));

  // A target that cannot be written is reported, as the table export does.
  const std::string bad = m_temp / "no such folder/x.csv";
  const std::size_t shown = MessageTexts().size();
  ASSERT_NO_FATAL_FAILURE(Export(ExportFormat::Csv, bad));
  ASSERT_EQ(MessageTexts().size(), shown + 1);
  EXPECT_EQ(MessageTexts().back(), bad + " の書き込みに失敗しました\nNo such file or directory");
  EXPECT_NE(Log().find(bad + " の書き込みに失敗しました : No such file or directory\r\n"), std::string::npos);
}

TEST_P(ResultGridTest, ExportIsOfferedOnlyForAResultAndNotDuringARun) {
  // "データなし" after connecting is no result.
  EXPECT_FALSE(EntriesEnabled());
  const std::size_t choosers = m_dialogs.FileChoosers().size();
  View().ExportResult(ExportFormat::Csv);
  EXPECT_EQ(m_dialogs.FileChoosers().size(), choosers);

  ASSERT_NO_FATAL_FAILURE(Execute(kRowsQuery));
  EXPECT_TRUE(EntriesEnabled());
  SendExecute(EndlessQuery());
  // The drivers through ODBC hand over no row before the last.
  ASSERT_TRUE(WaitFor([this] {
    return View().IsRunInProgress() &&
           (GetParam() != Backend::SqliteFile || (List().GetColumnCount() == 1 && List().GetItemCount() > 0));
  }));
  EXPECT_FALSE(EntriesEnabled());
  View().ExportResult(ExportFormat::Html);
  EXPECT_EQ(m_dialogs.FileChoosers().size(), choosers);
  // Stops the endless run; the following wait lasts until the thread is released.
  ASSERT_TRUE(Run(ID_SQL_STOP));
  ASSERT_TRUE(WaitFor([this] { return !View().IsExecThreadHeld(); }));
  // The rows read until the stop are a result. Through ODBC there are
  // usually none, but a slow stop may still let a block of them arrive.
  EXPECT_EQ(EntriesEnabled(), List().GetItemCount() > 0);
  if (GetParam() == Backend::SqliteFile) {
    EXPECT_TRUE(EntriesEnabled());
  }
  ASSERT_NO_FATAL_FAILURE(Execute(kRowsQuery));
  EXPECT_TRUE(EntriesEnabled());
}

TEST_P(ResultGridTest, AStoppedExportLeavesTheTargetAsItWasAndFreesTheFrame) {
  // Enough rows that the export is still running when the stop arrives.
  constexpr long kRows = 300000;
  ASSERT_NO_FATAL_FAILURE(Execute(CountQuery(kRows)));
  ASSERT_EQ(List().GetItemCount(), kRows);
  const std::string target = m_temp / "out/big.csv";
  struct Stop {
    const char* name;
    std::function<void()> stop;
  };
  const Stop stops[] = {
      {"stop command", [this] { ASSERT_TRUE(Run(ID_SQL_STOP)); }},
      {"Escape",
       [this] {
         QWidget* focus = QApplication::focusWidget();
         QTest::keyClick(focus != nullptr ? focus : &Frame(), Qt::Key_Escape);
       }},
  };
  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.name);
    // Puts known content in the target before each attempt, so a stopped export can be shown to
    // leave it untouched.
    std::ofstream(target, std::ios::trunc) << "old content";
    List().setFocus();
    const std::string logBefore = Log();
    ASSERT_NO_FATAL_FAILURE(ChooseExport(ExportFormat::Csv, target));
    ASSERT_TRUE(View().IsExportRunning());
    // The frame is busy meanwhile: no run, no second export, the grid locked.
    EXPECT_TRUE(Frame().IsBusy());
    EXPECT_TRUE(Available(ID_SQL_STOP));
    EXPECT_FALSE(Available(ID_FILE_DISCONNECT));
    EXPECT_FALSE(EntriesEnabled());
    EXPECT_TRUE(qobject_cast<CProgressStatusBar*>(Frame().statusBar())->GetProgressBar()->isVisible());
    // While the export is busy, a run request does not take the execution thread.
    SendExecute("SELECT 1");
    EXPECT_FALSE(View().IsExecThreadHeld());

    stop.stop();
    ASSERT_TRUE(WaitFor([this] { return !View().IsExportRunning(); }));
    EXPECT_EQ(ReadFile(target), "old content");
    EXPECT_EQ(Log().substr(logBefore.size()), "エクスポートを中止しました。\r\n");
    EXPECT_FALSE(Frame().IsBusy());
    EXPECT_FALSE(Available(ID_SQL_STOP));
    EXPECT_TRUE(List().isEnabled());
    // Focus returns to the grid, which was given focus before the export began.
    EXPECT_TRUE(List().hasFocus());
    EXPECT_FALSE(qobject_cast<CProgressStatusBar*>(Frame().statusBar())->GetProgressBar()->isVisible());
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(m_temp / "out")) names.push_back(entry.path().filename());
  // The stopped attempts left no partial or side file behind.
  EXPECT_EQ(names, std::vector<std::string>{"big.csv"});

  // Unstopped, the same export writes every row.
  ASSERT_NO_FATAL_FAILURE(Export(ExportFormat::Csv, target));
  const std::string written = ReadFile(target);
  // rfind with position 0 only matches at the start, so this checks that the file begins with the
  // header and the first row.
  EXPECT_EQ(written.rfind("\"id\",\"name\",\r\n\"1\",\"row 1\",\r\n", 0), 0u);
  const std::string last = "\"300000\",\"row 300000\",\r\n";
  ASSERT_GT(written.size(), last.size());
  EXPECT_EQ(written.substr(written.size() - last.size()), last);
  // One header line plus 300000 row lines; no cell contains a line break here.
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), kRows + 1);
}

TEST_P(ResultGridTest, FindMovesToTheNextAndPreviousMatchAndWrapsWithANote) {
  ASSERT_NO_FATAL_FAILURE(Execute(kRowsQuery));
  ClickCell(0, 0);
  ASSERT_NO_FATAL_FAILURE(OpenFind("o"));
  // From (0,0) going forward, the first cell containing "o" is row 2's name, "say \"hi\", ok".
  // Rows 0 and 1 have none, since "TRUE(-1)" and "FALSE(0)" lack an o.
  QTest::keyClick(Bar().TextEdit(), Qt::Key_Return);
  ASSERT_TRUE(WaitFindEnd());
  EXPECT_EQ(Current(), std::make_pair(2, kNameColumn));  // say "hi", ok
  EXPECT_EQ(List().GetSelectedRows(), std::vector<int>{2});
  EXPECT_EQ(Bar().Note(), "");

  // F3 and Shift+F3 reach the bar from the grid and from the bar itself.
  struct Step {
    QWidget* target;
    Qt::KeyboardModifiers modifiers;
    std::pair<int, int> current;
    const char* note;
  };
  // From (3,1), a forward search finds no o in rows 3 to 4, so it wraps to (2,1). Going backward
  // from (2,1), it wraps past row 0 and lands on (3,1). Going back again reaches (2,1) without
  // wrapping.
  const Step steps[] = {
      {&List(), {}, {3, kNameColumn}, ""},  // two lines
      {Bar().TextEdit(), {}, {2, kNameColumn}, CResultFindBar::kWrappedForwardText},
      {&List(), Qt::ShiftModifier, {3, kNameColumn}, CResultFindBar::kWrappedBackwardText},
      {Bar().TextEdit(), Qt::ShiftModifier, {2, kNameColumn}, ""},
  };
  for (const Step& step : steps) {
    step.target->setFocus();
    QTest::keyClick(step.target, Qt::Key_F3, step.modifiers);
    ASSERT_TRUE(WaitFindEnd());
    EXPECT_EQ(Current(), step.current);
    EXPECT_EQ(Bar().Note(), step.note);
  }

  // The buttons do the same; a cell's line break matches as a space, and the
  // grid's "(NULL)" is found as shown.
  Bar().TextEdit()->setText(QString::fromUtf8("two lines"));
  QTest::mouseClick(Bar().NextButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitFindEnd());
  EXPECT_EQ(Current(), std::make_pair(3, kNameColumn));
  Bar().TextEdit()->setText(QString::fromUtf8("(null)"));
  // Going backward from (3,1), the first cell reached is (3,0), then (2,2), whose "(NULL)" matches
  // "(null)" because match-case is off.
  QTest::mouseClick(Bar().PreviousButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitFindEnd());
  EXPECT_EQ(Current(), std::make_pair(2, 2));
  Bar().TextEdit()->setText(QString::fromUtf8("日本語"));
  QTest::mouseClick(Bar().NextButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitFindEnd());
  EXPECT_EQ(Current(), std::make_pair(4, kNameColumn));
  EXPECT_EQ(Bar().Note(), "");

  // Escape closes the bar and gives the grid the focus back.
  QTest::keyClick(Bar().TextEdit(), Qt::Key_Escape);
  EXPECT_FALSE(Bar().isVisible());
  EXPECT_TRUE(List().hasFocus());
}

TEST_P(ResultGridTest, FindHonoursCaseAndSaysWhenNothingMatches) {
  ASSERT_NO_FATAL_FAILURE(Execute(kRowsQuery));
  ClickCell(0, 0);
  ASSERT_NO_FATAL_FAILURE(OpenFind("SAY"));
  struct Case {
    bool matchCase;
    const char* text;
    std::pair<int, int> current;  // where the current cell is afterwards
    std::string note;
  };
  // Starting from (2,1), case-sensitive "FALSE" skips row 1 and finds (4,2). Lowercase "true" only
  // matches "TRUE(-1)" with case ignored. That search wraps from (4,2) to (0,2). A search that
  // finds nothing leaves the current cell where it was.
  const Case cases[] = {
      {false, "SAY", {2, kNameColumn}, ""},
      {true, "SAY", {2, kNameColumn}, "「SAY」は見つかりませんでした。"},
      {true, "FALSE", {4, 2}, ""},
      {false, "xyz", {4, 2}, "「xyz」は見つかりませんでした。"},
      {true, "true", {4, 2}, "「true」は見つかりませんでした。"},
      {false, "true", {0, 2}, CResultFindBar::kWrappedForwardText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Clicks only when the box differs from the wanted state, since each click toggles it.
    if (Bar().MatchCaseBox()->isChecked() != c.matchCase) QTest::mouseClick(Bar().MatchCaseBox(), Qt::LeftButton);
    ASSERT_EQ(Bar().MatchCaseBox()->isChecked(), c.matchCase);
    Bar().TextEdit()->setText(QString::fromUtf8(c.text));
    QTest::keyClick(Bar().TextEdit(), Qt::Key_Return);
    ASSERT_TRUE(WaitFindEnd());
    EXPECT_EQ(Current(), c.current);
    EXPECT_EQ(Bar().Note(), c.note);
  }
}

TEST_P(ResultGridTest, ALongSearchShowsItselfAndEscapeOrCloseStopsIt) {
  constexpr long kRows = 300000;
  ASSERT_NO_FATAL_FAILURE(Execute(CountQuery(kRows)));
  ASSERT_EQ(List().GetItemCount(), kRows);
  ClickCell(0, 0);
  struct Stop {
    const char* name;
    std::function<void()> stop;
    bool barOpen;  // afterwards
  };
  const Stop stops[] = {
      {"Escape in the grid", [this] { QTest::keyClick(&List(), Qt::Key_Escape); }, true},
      {"Escape in the bar", [this] { QTest::keyClick(Bar().TextEdit(), Qt::Key_Escape); }, false},
      {"close button", [this] { QTest::mouseClick(Bar().CloseButton(), Qt::LeftButton); }, false},
  };
  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.name);
    // The text never occurs, so the search has to scan all 600000 cells and lasts long enough to
    // be stopped.
    ASSERT_NO_FATAL_FAILURE(OpenFind("見つからない"));
    // The cross is fetched when the bar is first shown, not at start.
    EXPECT_FALSE(Bar().CloseButton()->icon().isNull());
    QTest::keyClick(Bar().TextEdit(), Qt::Key_Return);
    ASSERT_TRUE(Bar().IsSearching());
    EXPECT_EQ(Bar().Note(), CResultFindBar::kSearchingText);
    stop.stop();
    // Checked without waiting: a stop ends the search by the time the key or click returns.
    EXPECT_FALSE(Bar().IsSearching());
    EXPECT_EQ(Bar().isVisible(), stop.barOpen);
    if (stop.barOpen) {
      EXPECT_EQ(Bar().Note(), CResultFindBar::kStoppedText);
    }
    EXPECT_EQ(Current(), std::make_pair(0, 0));
  }
  // Left to run, the search ends on its own.
  ASSERT_NO_FATAL_FAILURE(OpenFind("row 299999"));
  QTest::keyClick(Bar().TextEdit(), Qt::Key_Return);
  ASSERT_TRUE(WaitFindEnd());
  // Row n sits at index n - 1, so "row 299999" is found at row 299998 in the name column.
  EXPECT_EQ(Current(), std::make_pair(299998, kNameColumn));
}

TEST_P(ResultGridTest, ANewRunEndsASearchUnderWay) {
  constexpr long kRows = 300000;
  ASSERT_NO_FATAL_FAILURE(Execute(CountQuery(kRows)));
  ASSERT_NO_FATAL_FAILURE(OpenFind("見つからない"));
  QTest::keyClick(Bar().TextEdit(), Qt::Key_Return);
  ASSERT_TRUE(Bar().IsSearching());
  // Execute waits for the new run to finish, and by then the search over the old rows has ended.
  ASSERT_NO_FATAL_FAILURE(Execute(kRowsQuery));
  EXPECT_FALSE(Bar().IsSearching());
  EXPECT_EQ(Grid(), kGrid);
}

// The suite runs on three back ends. The PostgreSQL one is skipped in SetUp when no test server is
// configured.
INSTANTIATE_TEST_SUITE_P(Backends, ResultGridTest,
                         ::testing::Values(Backend::SqliteFile, Backend::SqliteOdbc, Backend::Postgres), BackendName);

}  // namespace
