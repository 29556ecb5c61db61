// Backup, restore and drop: the dialogs as the user fills them, the exact
// statements the server receives, the log, the files beside the backups, the
// database list's refresh, and a window that keeps running while the server
// works.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/admin/AdminCommands.h"
#include "app/admin/BackupDlg.h"
#include "app/admin/CheckListCtrl.h"
#include "app/admin/DatabaseEraserDlg.h"
#include "app/admin/RestoreDlg.h"
#include "app/browser/TolvaneView.h"
#include "app/shell/CommandIds.h"
#include "app/shell/TolvaneDoc.h"
#include "db/AdoDatabase.h"
#include "tests/admin/AdminTestSupport.h"
#include "tests/support/ReadFile.h"

namespace {

namespace fs = std::filesystem;
using admin_test::AdminFrameTest;

// Creates or truncates the file; binary mode writes the text byte for byte.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Reads the whole file; a missing file reads as an empty string.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Controls are found by object name, which is the control id written in decimal; a missing control
// gives null.
QLineEdit* Edit(QWidget* dialog, int id) { return dialog->findChild<QLineEdit*>(QString::number(id)); }
QPushButton* Button(QWidget* dialog, int id) { return dialog->findChild<QPushButton*>(QString::number(id)); }
void Click(QWidget* dialog, int id) { QTest::mouseClick(Button(dialog, id), Qt::LeftButton); }

class BackupTest : public AdminFrameTest {};

TEST_F(BackupTest, BackupKeepsTheOldFileBesideAndRefreshesTheList) {
  StartOnServer({"master", "shop-2", "sales"}, "shop-2");
  EXPECT_TRUE(Available(ID_TOOL_BACKUP_DB));
  // The apostrophe in the folder name forces the expected statement to double it.
  const std::string folder = m_temp / "O'Brien";
  fs::create_directories(folder);
  const std::string path = folder + "/shop.bak";
  // The folder path ends in "O'Brien" (7 characters). Those characters are cut off and written
  // back as O''Brien, the quoting needed inside the statement's string literal.
  const std::string statement = "BACKUP DATABASE [shop-2] TO DISK='" + folder.substr(0, folder.size() - 7) +
                                "O''Brien/shop.bak'";
  m_server.AnswerNoResult(statement);
  // A file already sits at the target, so the first backup has something to move aside.
  WriteFile(path, "first");

  // Two rounds: in the second, the newer file at the target must not replace the .bak copy made in
  // the first.
  for (const char* content : {"second", "third"}) {
    m_dialogs.AnswerFile(path);
    OnModal<CBackupDlg>([](CBackupDlg* dialog) {
      EXPECT_TRUE(Edit(dialog, CBackupDlg::IDC_DATABASE_NAME)->isReadOnly());
      EXPECT_EQ(Edit(dialog, CBackupDlg::IDC_DATABASE_NAME)->text().toStdString(), "shop-2");
      EXPECT_EQ(Edit(dialog, CBackupDlg::IDC_BACKUP_PATH)->text().toStdString(), "");
      Click(dialog, CBackupDlg::IDC_BROWSE);
      // Button 1 accepts the dialog; button 2, used further down, cancels it.
      Click(dialog, 1);
    });
    // Log length and refresh count are taken before the run, so that only this round's output is
    // compared.
    const std::size_t logged = Log().size();
    const int refreshes = ListRefreshes();
    EXPECT_TRUE(Run(ID_TOOL_BACKUP_DB));
    EXPECT_TRUE(m_modalSeen);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Statements(), std::vector<std::string>{statement});
    EXPECT_EQ(Log().substr(logged),
              "\r\nデータベース shop-2 をバックアップします\r\n\r\n"
              "SQL > " + statement + "\r\n\r\n" +
              "shop-2 のバックアップを完了しました。\r\n"
              "データベース一覧を取得しています。\r\n"
              "データベース master を登録\r\nデータベース shop-2 を登録\r\nデータベース sales を登録\r\n"
              "データベース一覧を取得しました。\r\n");
    EXPECT_EQ(ListRefreshes(), refreshes + 1);
    // Cleared so that the next round's Statements() again holds just that round's statement.
    m_server.ClearRecords();
    // The first ".bak" copy stays: the server would overwrite the file itself.
    EXPECT_EQ(FileText(path + ".bak"), "first");
    WriteFile(path, content);
  }
  const auto choosers = m_dialogs.FileChoosers();
  ASSERT_EQ(choosers.size(), 2u);
  // The chooser opened as a save dialog with one catch-all filter.
  EXPECT_EQ(choosers[0].filters, (std::vector<vantrel::ui::FileFilter>{{"すべて(*.*)", "*"}}));
  EXPECT_TRUE(choosers[0].save);
}

TEST_F(BackupTest, AFailedBackupLogsTheServerTextAndRefreshesNothing) {
  StartOnServer({"sales"}, "sales");
  // No path was chosen, so the statement carries an empty literal, DISK=''.
  m_server.AnswerError("BACKUP DATABASE [sales] TO DISK=''", "Cannot open backup device ''.");
  OnModal<CBackupDlg>([](CBackupDlg* dialog) { Click(dialog, 1); });
  const std::size_t logged = Log().size();
  EXPECT_TRUE(Run(ID_TOOL_BACKUP_DB));
  ASSERT_TRUE(WaitIdle());
  const std::string log = Log().substr(logged);
  // rfind from position 0 checks that the log starts with this text.
  EXPECT_EQ(log.rfind("\r\nデータベース sales をバックアップします\r\n\r\nSQL > BACKUP DATABASE [sales] TO DISK=''\r\n\r\n",
                      0),
            0u)
      << log;
  EXPECT_NE(log.find("Cannot open backup device ''."), std::string::npos) << log;
  EXPECT_NE(log.find("\r\nsales のバックアップに失敗しました。\r\n"), std::string::npos) << log;
  EXPECT_EQ(ListRefreshes(), 0);

  // Cancel runs nothing.
  OnModal<CBackupDlg>([](CBackupDlg* dialog) { Click(dialog, 2); });
  EXPECT_TRUE(Run(ID_TOOL_BACKUP_DB));
  // The cancelled dialog added no statement; only the failed backup's remains.
  EXPECT_EQ(Statements().size(), 1u);
}

TEST_F(BackupTest, TheWindowKeepsRunningWhileTheServerWorks) {
  StartOnServer({"sales"}, "sales");
  const std::string statement = "BACKUP DATABASE [sales] TO DISK='/b/x.bak'";
  m_server.AnswerWhenCancelled(statement, "Operation cancelled by user.");
  m_dialogs.AnswerFile("/b/x.bak");
  OnModal<CBackupDlg>([](CBackupDlg* dialog) {
    Click(dialog, CBackupDlg::IDC_BROWSE);
    Click(dialog, 1);
  });
  // Runs on the event loop while the statement is under way.
  std::vector<bool> busy;
  // Runs while the statement is held by the server. It records five flags, all expected true (the
  // frame is busy and four commands are disabled), then cancels the statement.
  OnceStatementSent([&] {
    Frame().Router()->UpdateCommandStates();
    busy = {Frame().IsBusy(), !Available(ID_TOOL_DROP_DB), !Available(ID_TOOL_BACKUP_DB),
            !Available(ID_FILE_DISCONNECT), !Available(ID_VIEW_REFRESH_ALL)};
    Frame().repaint();
    // AnswerWhenCancelled holds the statement until this Cancel, which makes the server answer
    // with the cancellation error.
    Frame().GetDatabase()->Cancel();
  });
  const std::size_t logged = Log().size();
  EXPECT_TRUE(Run(ID_TOOL_BACKUP_DB));
  EXPECT_EQ(busy, std::vector<bool>(5, true));
  // The search starts at logged, so output from before the run cannot match.
  EXPECT_NE(Log().find("sales のバックアップに失敗しました。", logged), std::string::npos);
  ASSERT_TRUE(WaitIdle());
  // After the worker has finished, updating the command states enables the commands again.
  Frame().Router()->UpdateCommandStates();
  EXPECT_TRUE(Available(ID_TOOL_DROP_DB));
}

TEST_F(BackupTest, ClosingTheWindowDuringAStatementEndsIt) {
  StartOnServer({"sales"}, "sales");
  m_server.AnswerWhenCancelled("BACKUP DATABASE [sales] TO DISK=''", "Operation cancelled by user.");
  OnModal<CBackupDlg>([](CBackupDlg* dialog) { Click(dialog, 1); });
  OnceStatementSent([this] { Close(); });
  EXPECT_TRUE(Run(ID_TOOL_BACKUP_DB));
  EXPECT_FALSE(Frame().isVisible());
  EXPECT_FALSE(Frame().Admin().IsServerStatementRunning());
  // The search for "のバックアップ" would match both the completion line and the failure line, so closing
  // the window logs neither.
  EXPECT_EQ(Log().find("のバックアップ"), std::string::npos);
}

class RestoreTest : public AdminFrameTest {};

TEST_F(RestoreTest, DialogFillsTheNameFromTheFileAndNeedsFileAndName) {
  StartOnServer({"sales"}, "");
  CRestoreDlg dialog(&Frame());
  m_dialogs.AnswerFile("/backups/sales.2008.bak");
  Click(&dialog, CRestoreDlg::IDC_BROWSE_FILE);
  EXPECT_EQ(Edit(&dialog, CRestoreDlg::IDC_BACKUP_FILE)->text().toStdString(), "/backups/sales.2008.bak");
  // The name is taken from the file name up to its first dot: sales.2008.bak gives sales.
  EXPECT_EQ(Edit(&dialog, CRestoreDlg::IDC_DATABASE_NAME)->text().toStdString(), "sales");

  // A typed name stays.
  Edit(&dialog, CRestoreDlg::IDC_DATABASE_NAME)->setText("shop");
  m_dialogs.AnswerFile("/backups/other.bak");
  Click(&dialog, CRestoreDlg::IDC_BROWSE_FILE);
  EXPECT_EQ(Edit(&dialog, CRestoreDlg::IDC_DATABASE_NAME)->text().toStdString(), "shop");
  EXPECT_EQ(Edit(&dialog, CRestoreDlg::IDC_BACKUP_FILE)->text().toStdString(), "/backups/other.bak");

  m_dialogs.AnswerFolder("/data/復元");
  Click(&dialog, CRestoreDlg::IDC_BROWSE_FOLDER);
  EXPECT_EQ(Edit(&dialog, CRestoreDlg::IDC_RESTORE_FOLDER)->text().toStdString(), "/data/復元");
  ASSERT_EQ(m_dialogs.FolderChoosers().size(), 1u);
  EXPECT_EQ(m_dialogs.FolderChoosers()[0].title, "復元先の選択");
  EXPECT_EQ(m_dialogs.FolderChoosers()[0].caption, "フォルダの選択");

  // A cancelled chooser changes nothing.
  m_dialogs.AnswerFile(std::nullopt);
  Click(&dialog, CRestoreDlg::IDC_BROWSE_FILE);
  EXPECT_EQ(Edit(&dialog, CRestoreDlg::IDC_BACKUP_FILE)->text().toStdString(), "/backups/other.bak");

  dialog.show();
  // Each required field is emptied in turn. OK then keeps the dialog open and shows a message, and
  // the field is filled again before the next round.
  for (int emptied : {CRestoreDlg::IDC_DATABASE_NAME, CRestoreDlg::IDC_BACKUP_FILE}) {
    const QString kept = Edit(&dialog, emptied)->text();
    Edit(&dialog, emptied)->clear();
    Click(&dialog, 1);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(MessageTexts().back(), "情報を設定してください");
    Edit(&dialog, emptied)->setText(kept);
  }
  // The restore folder may stay empty; OK then accepts the dialog.
  Edit(&dialog, CRestoreDlg::IDC_RESTORE_FOLDER)->clear();
  Click(&dialog, 1);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(RestoreTest, RestoreRunsOnAWorkingCopyThatGoesAwayAfterwards) {
  StartOnServer({"sales"}, "");
  const std::string backups = m_temp / "in";
  const std::string folder = m_temp / "O'Brien 復元";
  fs::create_directories(backups);
  fs::create_directories(folder);
  WriteFile(backups + "/x.bak", "backup");
  // Only the apostrophe is doubled; the part of the path before it is kept as it is.
  const std::string quotedFolder = folder.substr(0, folder.find("O'Brien")) + "O''Brien 復元";
  // The server restores from a copy named after the database inside the target folder, not from
  // the chosen file. The data and log files, logical names shop-2 and shop-2_log, are moved into
  // that same folder as .mdf and .ldf files.
  const std::string statement = "RESTORE DATABASE [shop-2] FROM DISK='" + quotedFolder +
                                "/shop-2.bak' WITH REPLACE, MOVE 'shop-2' TO '" + quotedFolder +
                                "/shop-2.mdf',MOVE 'shop-2_log' TO '" + quotedFolder + "/shop-2.ldf'";
  m_server.AnswerNoResult(statement);

  auto restore = [&] {
    OnModal<CRestoreDlg>([&](CRestoreDlg* dialog) {
      Edit(dialog, CRestoreDlg::IDC_BACKUP_FILE)->setText(QString::fromStdString(backups + "/x.bak"));
      Edit(dialog, CRestoreDlg::IDC_DATABASE_NAME)->setText("shop-2");
      Edit(dialog, CRestoreDlg::IDC_RESTORE_FOLDER)->setText(QString::fromStdString(folder));
      Click(dialog, 1);
    });
    EXPECT_TRUE(Run(ID_TOOL_RESTORE_DB));
    EXPECT_TRUE(WaitIdle());
  };
  const std::size_t logged = Log().size();
  restore();
  EXPECT_EQ(Statements(), std::vector<std::string>{statement});
  EXPECT_EQ(Log().substr(logged).rfind("\r\nshop-2 を復元します\r\n\r\nSQL > " + statement +
                                           "\r\n\r\nshop-2 の復元を完了しました。\r\n",
                                       0),
            0u)
      << Log().substr(logged);
  EXPECT_EQ(ListRefreshes(), 1);
  // After a success the working copy is gone, and the chosen backup is unchanged.
  EXPECT_FALSE(fs::exists(folder + "/shop-2.bak"));
  EXPECT_EQ(FileText(backups + "/x.bak"), "backup");

  // A file that already had the working copy's name is the user's: it stays.
  WriteFile(folder + "/shop-2.bak", "the user's own");
  m_server.ClearRecords();
  restore();
  EXPECT_EQ(FileText(folder + "/shop-2.bak"), "the user's own");

  // The working copy is there while the server reads it; a failure is
  // logged, and the list is not refreshed.
  fs::remove(folder + "/shop-2.bak");
  m_server.AnswerWhenCancelled(statement, "The media set has 2 media families.");
  m_server.ClearRecords();
  bool copyThere = false;
  // Reads the working copy while the server holds the statement, which shows the copy exists at
  // that moment. It then cancels the statement to take the failure path.
  OnceStatementSent([&] {
    copyThere = FileText(folder + "/shop-2.bak") == "backup";
    Frame().GetDatabase()->Cancel();
  });
  const std::size_t before = Log().size();
  restore();
  EXPECT_TRUE(copyThere);
  const std::string log = Log().substr(before);
  EXPECT_NE(log.find("The media set has 2 media families."), std::string::npos) << log;
  EXPECT_NE(log.find("shop-2 の復元に失敗しました。"), std::string::npos) << log;
  EXPECT_EQ(ListRefreshes(), 0);
  // The working copy is removed after a failure as well.
  EXPECT_FALSE(fs::exists(folder + "/shop-2.bak"));
}

class DropTest : public AdminFrameTest {};

// The eraser's rows as (name, checked).
std::vector<std::string> Rows(CCheckListCtrl* list) {
  // Only the text of column 0 is collected; the tests read the check state separately with
  // GetCheck.
  std::vector<std::string> rows;
  for (int row = 0; row < list->GetItemCount(); ++row) rows.push_back(list->GetItemText(row, 0));
  return rows;
}

void ClickCheck(CCheckListCtrl* list, int row) {
  const QRect cell = list->visualRect(list->ViewIndex(row, 0));
  // Clicks 10 pixels in from the cell's left edge. A click near the right edge only makes the row
  // current, as the test below shows.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 10, cell.center().y()));
}

TEST_F(DropTest, CheckedDatabasesAreDroppedInListOrderWhateverFails) {
  // The system names master, MODEL, TempDB and msdb are left out of the dialog whatever their
  // case; the other four remain.
  StartOnServer({"master", "Zeta]db", "MODEL", "sales", "売上 db", "TempDB", "msdb", "it's"}, "sales");
  // A ] inside a name is doubled within the brackets, so Zeta]db becomes [Zeta]]db].
  m_server.AnswerError("DROP DATABASE [Zeta]]db]", "Cannot drop database because it is currently in use.");
  m_server.AnswerNoResult("DROP DATABASE [売上 db]");
  m_server.AnswerNoResult("DROP DATABASE [it's]");
  OnModal<CDatabaseEraserDlg>([](CDatabaseEraserDlg* dialog) {
    CCheckListCtrl* list = dialog->List();
    EXPECT_EQ(list->GetHeaderText(0), "データベース名");
    // The selector's names, in its order.
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"it's", "sales", "Zeta]db", "売上 db"}));
    for (int row = 0; row < list->GetItemCount(); ++row) EXPECT_FALSE(list->GetCheck(row));
    // Rows 3 and 0 get checked, and row 1 is toggled on and off again. With row 2 checked from the
    // keyboard, the databases dropped are it's, Zeta]db and 売上 db, in row order, not click order.
    ClickCheck(list, 3);
    ClickCheck(list, 0);
    ClickCheck(list, 1);
    ClickCheck(list, 1);
    // The keyboard reaches the check box too: Space on the current row.
    const QRect cell = list->visualRect(list->ViewIndex(2, 0));
    // A click near the right edge makes row 2 current without checking it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
    EXPECT_FALSE(list->GetCheck(2));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(list->GetCheck(2));
    Click(dialog, 1);
  });
  const std::size_t logged = Log().size();
  EXPECT_TRUE(Run(ID_TOOL_DROP_DB));
  EXPECT_TRUE(m_modalSeen);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(Statements(), (std::vector<std::string>{"DROP DATABASE [it's]", "DROP DATABASE [Zeta]]db]",
                                                    "DROP DATABASE [売上 db]"}));
  const std::string log = Log().substr(logged);
  const std::size_t first = log.find("\r\nデータベース it's を削除します\r\n\r\nSQL > DROP DATABASE [it's]\r\n");
  const std::size_t second = log.find("\r\nデータベース Zeta]db を削除します\r\n\r\nSQL > DROP DATABASE [Zeta]]db]\r\n");
  // The second drop fails, and the third still runs after it.
  const std::size_t failure = log.find("Cannot drop database because it is currently in use.");
  const std::size_t third = log.find("\r\nデータベース 売上 db を削除します\r\n\r\nSQL > DROP DATABASE [売上 db]\r\n");
  EXPECT_EQ(first, 0u) << log;
  EXPECT_LT(first, second);
  EXPECT_LT(second, failure);
  EXPECT_LT(failure, third);
  EXPECT_NE(third, std::string::npos) << log;
  // The list is refreshed once after all drops, not once per drop.
  EXPECT_EQ(ListRefreshes(), 1);
}

TEST_F(DropTest, NothingCheckedDropsNothingAndStillRefreshes) {
  StartOnServer({"sales", "shop"}, "sales");
  OnModal<CDatabaseEraserDlg>([](CDatabaseEraserDlg* dialog) { Click(dialog, 1); });
  EXPECT_TRUE(Run(ID_TOOL_DROP_DB));
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(Statements().empty());
  // Accepting with nothing checked sends no statement but still refreshes the list.
  EXPECT_EQ(ListRefreshes(), 1);
}

TEST_F(DropTest, AnEmptyComboAsksTheServer) {
  StartOnServer({"sales"}, "");
  Frame().DbSelectBar()->ResetContent();
  m_server.ScriptDatabases({"model", "ダミー", "shop"});
  CDatabaseEraserDlg dialog(&Frame(), Frame().GetDatabase(), {});
  // With the selector emptied, the dialog lists the server's databases in the server's order,
  // leaving out model, and counts one refresh.
  EXPECT_EQ(Rows(dialog.List()), (std::vector<std::string>{"ダミー", "shop"}));
  EXPECT_EQ(ListRefreshes(), 1);

  m_server.AnswerError("sp_databases", "Login failed.");
  CDatabaseEraserDlg failed(&Frame(), Frame().GetDatabase(), {});
  // When the server query fails, the list stays empty and a message shows the server's text.
  EXPECT_EQ(failed.List()->GetItemCount(), 0);
  ASSERT_FALSE(MessageTexts().empty());
  EXPECT_NE(MessageTexts().back().find("Login failed."), std::string::npos);
}

}  // namespace
