// The reproduction generator on the offscreen platform: its options dialog
// driven by keys and clicks, the whole command on the scripted server with the
// log, the end and the script's dialog, saving, and closing the window while
// the worker waits on the server.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "app/admin/CheckListCtrl.h"
#include "app/admin/GenerateSqlCommand.h"
#include "app/admin/GenerateSqlDlg.h"
#include "app/admin/GeneratedSqlDlg.h"
#include "app/admin/BackupDlg.h"
#include "app/admin/DatabaseEraserDlg.h"
#include "app/admin/RestoreDlg.h"
#include "app/shell/CommandIds.h"
#include "app/workspace/SqlEditCtrl.h"
#include "db/ado/DataTypes.h"
#include "platform/core/AtomicFile.h"
#include "tests/admin/AdminTestSupport.h"

namespace {

using admin_test::AdminFrameTest;
using ado::FieldInfo;
using ado::Variant;

// Controls are found by an object name equal to their decimal id, and a null pointer comes back
// when no child has that name.
QCheckBox* Check(QWidget* dialog, int id) { return dialog->findChild<QCheckBox*>(QString::number(id)); }
// A click on a check box's indicator (its middle may lie past its text).
void ClickCheck(QWidget* dialog, int id) {
  QCheckBox* box = Check(dialog, id);
  // Six pixels from the left edge lands on the indicator whatever the width of the text.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}
// Id 1 is the button the tests press to accept a dialog.
QPushButton* Button(QWidget* dialog, int id) { return dialog->findChild<QPushButton*>(QString::number(id)); }

// Returns the first-column texts in row order; with checkedOnly set, only the rows whose box is
// ticked.
std::vector<std::string> Rows(CCheckListCtrl* list, bool checkedOnly = false) {
  std::vector<std::string> rows;
  for (int row = 0; row < list->GetItemCount(); ++row) {
    if (!checkedOnly || list->GetCheck(row)) rows.push_back(list->GetItemText(row, 0));
  }
  return rows;
}

// Ten pixels in from the cell's left edge hits the row's check box; TextPoint, four pixels from
// the right edge, hits the text, so a click there selects the row without toggling it.
QPoint CheckPoint(CCheckListCtrl* list, int row) {
  const QRect cell = list->visualRect(list->ViewIndex(row, 0));
  return {cell.left() + 10, cell.center().y()};
}
QPoint TextPoint(CCheckListCtrl* list, int row) {
  const QRect cell = list->visualRect(list->ViewIndex(row, 0));
  return {cell.right() - 4, cell.center().y()};
}

// A nullable field carries adFldMayBeNull, which the generator writes as NULL and otherwise as NOT
// NULL, as the expected "[id] int NOT NULL" line shows.
FieldInfo Field(const char* name, int type, long size, bool nullable) {
  FieldInfo field;
  field.name = name;
  field.type = type;
  field.definedSize = size;
  field.attributes = nullable ? static_cast<long>(ado::adFldMayBeNull) : 0L;
  return field;
}

// The editor and ReadTextFile give LF-only text, so the expected scripts are compared with their
// CRs stripped.
std::string WithoutCr(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

class GenerateSqlTest : public AdminFrameTest {};

TEST_F(GenerateSqlTest, OptionsDialogFollowsKeysAndClicks) {
  Start();
  CGenerateSqlDlg dialog(&Frame());
  // The dialog fills its lists from these names and, on OK, writes back only the checked ones.
  dialog.m_arrTableNames = {"T1", "T2", "T3", "T4"};
  dialog.m_arrProcedureNames = {"P1", "P2", "P3"};
  // The handler is armed before exec because exec blocks; the handler then runs from the dialog's
  // own event loop.
  OnModal<CGenerateSqlDlg>([](CGenerateSqlDlg* d) {
    CCheckListCtrl* tables = d->TableList();
    CCheckListCtrl* procedures = d->ProcedureList();
    EXPECT_EQ(tables->GetHeaderText(0), "テーブル名");
    EXPECT_EQ(procedures->GetHeaderText(0), "プロシージャ名");
    EXPECT_EQ(Rows(tables, true), (std::vector<std::string>{"T1", "T2", "T3", "T4"}));
    EXPECT_EQ(Rows(procedures, true), (std::vector<std::string>{"P1", "P2", "P3"}));
    for (int id : {CGenerateSqlDlg::IDC_IGNORE_IDENTITY, CGenerateSqlDlg::IDC_ALL_NULLABLE,
                   CGenerateSqlDlg::IDC_OUTPUT_PROCEDURES}) {
      EXPECT_TRUE(Check(d, id)->isEnabled());
      EXPECT_FALSE(Check(d, id)->isChecked());
    }
    EXPECT_FALSE(procedures->isEnabled());
    // The procedure list stays disabled until this option is ticked.
    ClickCheck(d, CGenerateSqlDlg::IDC_OUTPUT_PROCEDURES);
    EXPECT_TRUE(procedures->isEnabled());

    // Rows 1 to 3 selected from a checked anchor: Space unchecks them all, a
    // second Space checks them again.
    QTest::mouseClick(tables->viewport(), Qt::LeftButton, {}, TextPoint(tables, 0));
    // A shift-click from row 0 to row 2 selects three rows, and Space then acts on all of them
    // together.
    QTest::mouseClick(tables->viewport(), Qt::LeftButton, Qt::ShiftModifier, TextPoint(tables, 2));
    EXPECT_EQ(tables->GetSelectedCount(), 3);
    QTest::keyClick(tables, Qt::Key_Space);
    EXPECT_EQ(Rows(tables, true), std::vector<std::string>{"T4"});
    QTest::keyClick(tables, Qt::Key_Space);
    EXPECT_EQ(Rows(tables, true), (std::vector<std::string>{"T1", "T2", "T3", "T4"}));
    // A click on a check box toggles that row alone.
    QTest::mouseClick(tables->viewport(), Qt::LeftButton, {}, CheckPoint(tables, 3));
    EXPECT_EQ(Rows(tables, true), (std::vector<std::string>{"T1", "T2", "T3"}));
    // Selecting P2 by its text and pressing Space unchecks P2 alone, which leaves P1 and P3.
    QTest::mouseClick(procedures->viewport(), Qt::LeftButton, {}, TextPoint(procedures, 1));
    QTest::keyClick(procedures, Qt::Key_Space);
    ClickCheck(d, CGenerateSqlDlg::IDC_IGNORE_IDENTITY);
    QTest::mouseClick(Button(d, 1), Qt::LeftButton);
  });
  // m_modalSeen confirms that the handler ran, so its expectations were actually checked.
  ASSERT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_TRUE(m_modalSeen);
  EXPECT_EQ(dialog.m_arrTableNames, (std::vector<std::string>{"T1", "T2", "T3"}));
  EXPECT_EQ(dialog.m_arrProcedureNames, (std::vector<std::string>{"P1", "P3"}));
  EXPECT_TRUE(dialog.m_bIgnoreIdentity);
  EXPECT_FALSE(dialog.m_bAllNullable);
  EXPECT_TRUE(dialog.m_bOutputProcedures);
}

// With no tables, the table options and the table list are disabled; with no procedures, the
// procedure option is disabled; OK is enabled only when there is at least one of the two.
TEST_F(GenerateSqlTest, OptionsDialogWithoutTablesOrProcedures) {
  Start();
  struct Case {
    std::vector<std::string> tables;
    std::vector<std::string> procedures;
    bool tableOptions;
    bool procedureOption;
    bool ok;
  } const cases[] = {
      {{}, {"P"}, false, true, true},
      {{"T"}, {}, true, false, true},
      {{}, {}, false, false, false},
  };
  for (const Case& c : cases) {
    CGenerateSqlDlg dialog(&Frame());
    dialog.m_arrTableNames = c.tables;
    dialog.m_arrProcedureNames = c.procedures;
    // Capturing c by reference is enough here because the handler runs inside exec, within the
    // same loop iteration.
    OnModal<CGenerateSqlDlg>([&c](CGenerateSqlDlg* d) {
      EXPECT_EQ(Check(d, CGenerateSqlDlg::IDC_IGNORE_IDENTITY)->isEnabled(), c.tableOptions);
      EXPECT_EQ(Check(d, CGenerateSqlDlg::IDC_ALL_NULLABLE)->isEnabled(), c.tableOptions);
      EXPECT_EQ(d->TableList()->isEnabled(), c.tableOptions);
      EXPECT_EQ(Check(d, CGenerateSqlDlg::IDC_OUTPUT_PROCEDURES)->isEnabled(), c.procedureOption);
      EXPECT_EQ(Button(d, 1)->isEnabled(), c.ok);
      d->reject();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  }
}

TEST_F(GenerateSqlTest, CommandGeneratesShowsAndSavesTheScript) {
  m_server.SetTables(vantrel::test::ScriptedProvider::MakeTables(
      {{"T", "TABLE"}, {"V", "VIEW"}, {"sys", "SYSTEM TABLE"}, {"O'Brien 表", "TABLE"}}));
  m_server.ScriptProcedures({"p1", "", "p2"});
  // The string value's quote is doubled to 'O''Neil', and the null value is written as " NULL "
  // with a space on each side.
  m_server.AnswerRows("SELECT * FROM [T]", {Field("id", ado::adInteger, 4, false), Field("name", ado::adVarChar, 20, true)},
                      {{Variant::FromI4(1), Variant::FromString("O'Neil")}, {Variant::FromI4(2), Variant::MakeNull()}});
  // adDouble is written as real, and 1e-9 is printed as "1e-09".
  m_server.AnswerRows("SELECT * FROM [O'Brien 表]", {Field("値", ado::adDouble, 8, true)}, {{Variant::FromR8(1e-9)}});
  // The help text rows are joined in order and the procedure ends with CRLF CRLF, even though its
  // last row has no line end of its own.
  m_server.AnswerRows("sp_helptext 'p1'", {Field("Text", ado::adVarWChar, 255, true)},
                      {{Variant::FromString("CREATE PROCEDURE p1 AS\r\n")}, {Variant::FromString("SELECT 1")}});
  StartOnServer({"sales"}, "sales");
  const std::string expected =
      "CREATE TABLE [T](\r\n\t[id]\tint\tNOT NULL ,\r\n\t[name]\tvarchar(20)\tNULL ) \r\n\r\n"
      "INSERT INTO [T] VALUES(1, 'O''Neil')\r\n\r\nINSERT INTO [T] VALUES(2,  NULL )\r\n\r\n"
      "CREATE TABLE [O'Brien 表](\r\n\t[値]\treal\tNULL ) \r\n\r\nINSERT INTO [O'Brien 表] VALUES(1e-09)\r\n\r\n"
      "CREATE PROCEDURE p1 AS\r\nSELECT 1\r\n\r\n";

  OnModal<CGenerateSqlDlg>([](CGenerateSqlDlg* d) {
    EXPECT_EQ(Rows(d->TableList()), (std::vector<std::string>{"T", "O'Brien 表"}));
    EXPECT_EQ(Rows(d->ProcedureList()), (std::vector<std::string>{"p1", "p2"}));
    ClickCheck(d, CGenerateSqlDlg::IDC_OUTPUT_PROCEDURES);
    // Unchecking row 1 (p2) leaves p1 as the only procedure sent to the generator.
    QTest::mouseClick(d->ProcedureList()->viewport(), Qt::LeftButton, {}, CheckPoint(d->ProcedureList(), 1));
    QTest::mouseClick(Button(d, 1), Qt::LeftButton);
  });
  // The log's length is taken first, so only the lines this command adds are compared below.
  const std::size_t logged = Log().size();
  EXPECT_TRUE(Run(ID_TOOL_GENERATE_SQL));
  EXPECT_TRUE(m_modalSeen);
  EXPECT_EQ(Frame().Generator().m_arrGenerateProcedures, std::vector<std::string>{"p1"});

  const std::string saved = m_temp / "再現.sql";
  std::string shown;
  bool closed = false;
  // The script's dialog opens after the worker has finished, which is why the status already reads
  // "完了".
  OnModal<CGeneratedSqlDlg>([&](CGeneratedSqlDlg* d) {
    EXPECT_EQ(Frame().StatusMessage(), "完了");
    // The editor is filled in slices from the event loop, so its text is read only once IsFilled
    // reports true.
    EXPECT_TRUE(WaitFor([d] { return d->IsFilled(); }));
    shown = d->Editor()->Text();
    // The queued path is what the next save chooser answers.
    m_dialogs.AnswerFile(saved);
    QTest::mouseClick(Button(d, CGeneratedSqlDlg::IDC_SAVE), Qt::LeftButton);
    std::string bytes;
    EXPECT_TRUE(vantrel::files::ReadWholeFile(saved, bytes));
    // The raw bytes keep CRLF: the first "\r\n\r\nINSERT" in the file must be the one in front of
    // the T row.
    EXPECT_EQ(bytes.find("\r\n\r\nINSERT INTO [T] VALUES(1, 'O''Neil')\r\n"), bytes.find("\r\n\r\nINSERT"));
    std::string text;
    EXPECT_TRUE(vantrel::files::ReadTextFile(saved, text));
    EXPECT_EQ(text, WithoutCr(expected));

    // What the user changed in the dialog is what is saved.
    d->Editor()->moveCursor(QTextCursor::End);
    // The typed text is appended, and the second save overwrites the same file.
    QTest::keyClicks(d->Editor(), "-- checked");
    m_dialogs.AnswerFile(saved);
    QTest::mouseClick(Button(d, CGeneratedSqlDlg::IDC_SAVE), Qt::LeftButton);
    EXPECT_TRUE(vantrel::files::ReadTextFile(saved, text));
    EXPECT_EQ(text, WithoutCr(expected) + "-- checked");
    QTest::mouseClick(Button(d, 1), Qt::LeftButton);
    closed = true;
  });
  // The handler runs asynchronously, so the test waits until it has closed the dialog.
  ASSERT_TRUE(WaitFor([&] { return closed; }));
  // The generator keeps the script with its CRLFs, while the editor shows it with LF only.
  EXPECT_EQ(Frame().Generator().m_strGeneratedSql, expected);
  EXPECT_EQ(shown, WithoutCr(expected));
  // The progress lines count tables and procedures separately: (1/2) and (2/2) for the two tables,
  // then (1/1) for p1.
  EXPECT_EQ(Log().substr(logged),
            "(1/2) T テーブルの SQL生成中\r\n(2/2) O'Brien 表 テーブルの SQL生成中\r\n"
            "(1/1)ストアドプロシージャ p1 出力中\r\n");
  const auto choosers = m_dialogs.FileChoosers();
  ASSERT_FALSE(choosers.empty());
  EXPECT_EQ(choosers[0].title, "SQLの保存");
  EXPECT_EQ(choosers[0].defaultExtension, "sql");
  EXPECT_EQ(choosers[0].filters, (std::vector<vantrel::ui::FileFilter>{{"SQLファイル", "*.sql"}, {"全てのファイル", "*"}}));
  EXPECT_FALSE(Frame().IsBusy());
}

TEST_F(GenerateSqlTest, ALargeScriptFillsInSlicesAndAFailedSaveSaysWhy) {
  Start();
  std::string script;
  // Twenty thousand insert lines make the script span many slices, so the equality check below
  // would catch any text lost or repeated at a slice boundary.
  for (int i = 0; i < 20000; ++i) script += "INSERT INTO 表 VALUES(" + std::to_string(i) + ", '値')\r\n\r\n";
  // One line longer than a slice, of three-byte characters.
  for (int i = 0; i < 100000; ++i) script += "長";
  script += "\r\n";
  CGeneratedSqlDlg dialog(&Frame(), script);
  ASSERT_TRUE(WaitFor([&] { return dialog.IsFilled(); }));
  EXPECT_EQ(dialog.Editor()->Text(), WithoutCr(script));
  {
    // A line end whose CR closes a slice and whose LF opens the next.
    const std::string split = std::string(CGeneratedSqlDlg::kFillSlice - 1, 'a') + "\r\nb\r\n";
    // The expected text has a single LF at the split point, so the CR and LF that arrive in
    // different slices must still make one line end.
    CGeneratedSqlDlg other(&Frame(), split);
    ASSERT_TRUE(WaitFor([&] { return other.IsFilled(); }));
    EXPECT_EQ(other.Editor()->Text(), WithoutCr(split));
  }

  // The folder does not exist, so the write fails: OnSave returns false, and the one message
  // starts with the fixed text and the path, followed by a non-empty reason.
  const std::string path = m_temp / "no such folder/x.sql";
  m_dialogs.AnswerFile(path);
  EXPECT_FALSE(dialog.OnSave());
  ASSERT_EQ(MessageTexts().size(), 1u);
  const std::string message = MessageTexts()[0];
  EXPECT_EQ(message.rfind("SQLの保存に失敗しました\n" + path + "\n", 0), 0u) << message;
  EXPECT_GT(message.size(), ("SQLの保存に失敗しました\n" + path + "\n").size());

  // Cancelling the chooser writes nothing.
  EXPECT_FALSE(dialog.OnSave());
  // No answer is queued this time, so the chooser is cancelled, and no second message appears.
  EXPECT_EQ(MessageTexts().size(), 1u);
}

TEST_F(GenerateSqlTest, TheScriptIsSavedWithEveryCharacterOfItsValues) {
  Start();
  // Values holding a no-break space, a lone CR, a line separator and a
  // character outside the BMP.
  const std::string script =
      "INSERT INTO t VALUES('a\xC2\xA0" "b', 'c\rd')\r\n\r\n"
      "INSERT INTO t VALUES('e\xE2\x80\xA8" "f', '\xF0\xA0\x80\x8B')\r\n\r\n";
  CGeneratedSqlDlg dialog(&Frame(), script);
  ASSERT_TRUE(WaitFor([&] { return dialog.IsFilled(); }));
  EXPECT_EQ(dialog.Editor()->blockCount(), 7);
  const std::string path = m_temp / "values.sql";
  m_dialogs.AnswerFile(path);
  ASSERT_TRUE(dialog.OnSave());
  std::string bytes;
  ASSERT_TRUE(vantrel::files::ReadWholeFile(path, bytes));
  // The file must be the script's exact bytes after a three-byte prefix, with the lone CR and
  // every other character kept unchanged.
  EXPECT_EQ(bytes, "\xEF\xBB\xBF" + script);
}

TEST_F(GenerateSqlTest, ClosingTheWindowStopsAWaitingWorker) {
  m_server.SetTables(vantrel::test::ScriptedProvider::MakeTables({{"slow", "TABLE"}, {"next", "TABLE"}}));
  // The worker blocks on this query until it is cancelled, which holds the command in its busy
  // state.
  m_server.AnswerWhenCancelled("SELECT * FROM [slow]", "Operation cancelled by user.");
  StartOnServer({"sales"}, "sales");
  OnModal<CGenerateSqlDlg>([](CGenerateSqlDlg* d) { QTest::mouseClick(Button(d, 1), Qt::LeftButton); });
  EXPECT_TRUE(Run(ID_TOOL_GENERATE_SQL));
  ASSERT_TRUE(WaitFor([this] {
    for (const std::string& sql : m_server.Statements()) {
      if (sql == "SELECT * FROM [slow]") return true;
    }
    return false;
  }));
  // Command states are refreshed first, so Available reports them as they stand while the worker
  // is busy.
  Frame().Router()->UpdateCommandStates();
  EXPECT_TRUE(Frame().IsBusy());
  for (int id : {ID_TOOL_GENERATE_SQL, ID_TOOL_RESTORE_DB, ID_TOOL_DROP_DB, ID_VIEW_REFRESH_ALL}) {
    EXPECT_FALSE(Available(id)) << id;
  }
  // Closing must cancel the waiting query and stop the worker: afterwards the generator's thread
  // is no longer held and no modal dialog is left open.
  Close();
  EXPECT_FALSE(Frame().isVisible());
  EXPECT_FALSE(Frame().Generator().Thread().IsHeld());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Pictures of the dialogs for a person to look at: written only when
// VANTREL_SCREENSHOT_DIR names a folder.
TEST_F(GenerateSqlTest, Screenshots) {
  const char* folder = std::getenv("VANTREL_SCREENSHOT_DIR");
  if (folder == nullptr || *folder == '\0') GTEST_SKIP() << "VANTREL_SCREENSHOT_DIR is not set";
  Start();
  // Each picture is taken after a short wait, giving the shown dialog time to paint.
  auto save = [folder](QWidget* dialog, const char* name) {
    dialog->show();
    QTest::qWait(50);
    dialog->grab().save(QString::fromStdString(std::string(folder) + "/" + name));
    dialog->hide();
  };
  CBackupDlg backup(&Frame(), "売上管理");
  save(&backup, "backup.png");
  CRestoreDlg restore(&Frame());
  save(&restore, "restore.png");
  CDatabaseEraserDlg eraser(&Frame(), nullptr, {"master", "売上管理", "shop-2", "Zeta]db", "tempdb"});
  eraser.List()->SetCheck(1, true);
  save(&eraser, "eraser.png");
  CGenerateSqlDlg options(&Frame());
  options.m_arrTableNames = {"顧客", "注文", "order_lines"};
  options.m_arrProcedureNames = {"sp_集計", "sp_月次"};
  // The options dialog is modal, so it is captured from inside its own exec and then rejected so
  // that exec returns.
  OnModal<CGenerateSqlDlg>([&](CGenerateSqlDlg* d) {
    save(d, "generate.png");
    d->show();
    d->reject();
  });
  options.exec();
  CGeneratedSqlDlg generated(
      &Frame(),
      "CREATE TABLE [顧客](\r\n\t[id]\tint\tNOT NULL  IDENTITY PRIMARY KEY NONCLUSTERED,\r\n\t[名前]\tvarchar(40)\tNULL ,"
      "\r\n\t[order]\tint\tNULL ) \r\n\r\nINSERT INTO [顧客] VALUES('O''Neil', 3)\r\n\r\n"
      "INSERT INTO [顧客] VALUES('山田 太郎',  NULL )\r\n\r\n");
  // The script's dialog fills in slices, so the test waits until it is filled before grabbing the
  // picture.
  WaitFor([&] { return generated.IsFilled(); });
  save(&generated, "generated.png");
}

}  // namespace
