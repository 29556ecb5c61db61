/*
 * Checks the dialog and clipboard wrappers against ScriptedDialogs, which hands out queued answers
 * and records each chooser a wrapper asked to show. Each test queues its answers, runs the
 * wrapper, and then compares the recorded requests, so answers must be queued before DoModal is
 * called. The filter test needs no fixture, because it only checks how CFileDialogEx::Filter
 * splits its text into description and pattern pairs.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "kormlib/ClipBoard.h"
#include "kormlib/FileDialogEx.h"
#include "kormlib/FolderDialog.h"
#include "tests/support/ScriptedDialogs.h"

using vantrel::test::ScriptedDialogs;
using vantrel::ui::FileFilter;

namespace {

TEST(FileDialogExTest, OpeningAnAccessFile) {
  ScriptedDialogs dialogs;
  dialogs.AnswerFile("/data/売上.mdb");
  // A lone pattern with no zero separators becomes one pair, with the pattern used as both
  // description and pattern, as the recorded filters below expect.
  CFileDialogEx dialog(nullptr, nullptr, "", "", "*.mdb", 0, nullptr, "MDBの選択", "mdb");
  ASSERT_EQ(dialog.DoModal(), 1);
  EXPECT_EQ(dialog.GetFileName(), "/data/売上.mdb");

  const auto shown = dialogs.FileChoosers();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_FALSE(shown[0].save);
  EXPECT_EQ(shown[0].title, "MDBの選択");
  EXPECT_EQ(shown[0].initialFileName, "");
  EXPECT_EQ(shown[0].filters, (std::vector<FileFilter>{{"*.mdb", "*.mdb"}}));
  EXPECT_EQ(shown[0].defaultExtension, "mdb");
}

TEST(FileDialogExTest, SavingGeneratedSqlAndCancelling) {
  ScriptedDialogs dialogs;
  // A nullopt answer is a cancel: DoModal returns 0 and the file name stays empty.
  dialogs.AnswerFile(std::nullopt);
  CFileDialogEx dialog(nullptr, nullptr, "*.sql", "SQLの保存", "SQLファイル\0*.sql\0全てのファイル\0*.*\0\0", 0,
                       nullptr, "SQLの保存", "sql");
  EXPECT_EQ(dialog.DoModal(), 0);
  EXPECT_EQ(dialog.GetFileName(), "");

  const auto shown = dialogs.FileChoosers();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].save);
  EXPECT_EQ(shown[0].title, "SQLの保存");
  EXPECT_EQ(shown[0].initialFileName, "*.sql");
  EXPECT_EQ(shown[0].filters, (std::vector<FileFilter>{{"SQLファイル", "*.sql"}, {"全てのファイル", "*.*"}}));
  EXPECT_EQ(shown[0].defaultExtension, "sql");
}

TEST(FileDialogExTest, FilterForms) {
  struct Case {
    const char* name;
    CFileDialogEx::Filter filter;
    std::vector<FileFilter> pairs;
  };
  // The length is given explicitly because building a std::string from a pointer would stop at the
  // first zero; sizeof counts the literal's closing zero, hence the minus one.
  const std::string withZeros("テキスト\0*.txt;*.csv\0\0", sizeof("テキスト\0*.txt;*.csv\0\0") - 1);
  // Through a plain pointer only the text up to the first zero is seen, so it is treated as a
  // single pattern.
  const char* pointer = "説明\0*.x\0\0";
  const Case cases[] = {
      {"single pattern", "*.mdb", {{"*.mdb", "*.mdb"}}},
      {"pairs", "A\0*.a\0B\0*.b\0\0", {{"A", "*.a"}, {"B", "*.b"}}},
      {"pairs without the last zero", "A\0*.a\0B\0*.b", {{"A", "*.a"}, {"B", "*.b"}}},
      {"description without pattern dropped", "A\0*.a\0B\0\0", {{"A", "*.a"}}},
      {"std::string keeps its zeros", withZeros, {{"テキスト", "*.txt;*.csv"}}},
      {"a pointer ends at its first zero", pointer, {{"説明", "説明"}}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.filter.Pairs(), c.pairs) << c.name;
  }
}

TEST(FolderDialogTest, ChoosingTheRestoreFolder) {
  ScriptedDialogs dialogs;
  dialogs.AnswerFolder("/var/backup");
  dialogs.AnswerFolder(std::nullopt);
  // Answers are taken in queue order: the first DoModal gets the path and the second gets the
  // cancel.
  CFolderDialog dialog(nullptr, "復元先の選択", "フォルダの選択", nullptr);
  ASSERT_NE(dialog.DoModal(), 0);
  EXPECT_EQ(dialog.GetFolder(), "/var/backup");
  CFolderDialog cancelled(nullptr, "復元先の選択", "フォルダの選択", nullptr);
  EXPECT_EQ(cancelled.DoModal(), 0);
  EXPECT_EQ(cancelled.GetFolder(), "");

  const auto shown = dialogs.FolderChoosers();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].title, "復元先の選択");
  EXPECT_EQ(shown[0].caption, "フォルダの選択");
}

TEST(ClipBoardTest, TextEndsAtTheCountedZero) {
  ScriptedDialogs dialogs;
  const std::string sql = "select * from 売上\r\n";
  // The count includes the closing zero, so size() + 1 stores the whole statement. A count of 4
  // keeps "abc", and a zero inside the counted range ends the text early. A count of 0 or a null
  // text fails and stores nothing, which leaves four stored texts.
  EXPECT_EQ(SetTextToClipBoard(nullptr, sql.c_str(), static_cast<int>(sql.size()) + 1), TRUE);
  EXPECT_EQ(SetTextToClipBoard(nullptr, "abcdef", 4), TRUE);
  EXPECT_EQ(SetTextToClipBoard(nullptr, "ab\0cd", 6), TRUE);
  EXPECT_EQ(SetTextToClipBoard(nullptr, "", 1), TRUE);
  EXPECT_EQ(SetTextToClipBoard(nullptr, "x", 0), FALSE);
  EXPECT_EQ(SetTextToClipBoard(nullptr, nullptr, 5), FALSE);
  EXPECT_EQ(dialogs.ClipboardTexts(), (std::vector<std::string>{sql, "abc", "ab", ""}));
}

}  // namespace
