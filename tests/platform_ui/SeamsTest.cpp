/*
 * ScriptedDialogs stands in for the ui dialog, chooser, clipboard and shell functions while it
 * lives. A test queues answers, the ui calls take them in order, and every request is recorded for
 * checks. Calls with no queued answer get a close-like default and are counted as unscripted. When
 * a nested ScriptedDialogs ends, the outer one's handlers come back and it has seen nothing of the
 * inner one's calls. The file also checks the helpers that build Qt name filters and add a default
 * extension.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/Clipboard.h"
#include "platform/ui/FileChooser.h"
#include "platform/ui/FolderChooser.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ShellOpen.h"
#include "tests/support/ScriptedDialogs.h"

namespace ui = vantrel::ui;
using vantrel::test::ScriptedDialogs;

namespace {

TEST(SeamsTest, MessageBoxesAreAnsweredInScriptOrderAndRecorded) {
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(ui::IDNO);
  // An answer can be a function of the request; this one returns IDOK because the second message's
  // text matches.
  dialogs.AnswerMessageWith([](const ui::MessageBoxRequest& request) {
    return request.text == "二番目" ? ui::IDOK : ui::IDCANCEL;
  });
  EXPECT_EQ(ui::MessageBox(nullptr, "保存しますか？", "Vantrel", ui::MB_YESNO | ui::MB_ICONQUESTION), ui::IDNO);
  EXPECT_EQ(ui::MessageBox(nullptr, "二番目", "", ui::MB_OKCANCEL), ui::IDOK);
  // The requests are recorded in call order, with text, caption and flags.
  const auto shown = dialogs.Messages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "保存しますか？");
  EXPECT_EQ(shown[0].caption, "Vantrel");
  EXPECT_EQ(shown[0].flags, ui::MB_YESNO | ui::MB_ICONQUESTION);
  EXPECT_EQ(shown[1].text, "二番目");
  // Unscripted 0 means every call had an answer; Pending 0 means no queued answer was left over.
  EXPECT_EQ(dialogs.Unscripted(), 0);
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST(SeamsTest, UnscriptedMessageBoxGivesTheCloseAnswer) {
  struct Case {
    unsigned flags;
    int answer;
  };
  // The close answer is IDOK for OK alone, IDCANCEL when a cancel button exists, and otherwise
  // IDNO. MB_DEFBUTTON2 does not change it.
  const Case cases[] = {
      {ui::MB_OK, ui::IDOK},
      {ui::MB_OKCANCEL | ui::MB_DEFBUTTON2, ui::IDCANCEL},
      {ui::MB_YESNOCANCEL | ui::MB_ICONWARNING, ui::IDCANCEL},
      {ui::MB_YESNO, ui::IDNO},
  };
  ScriptedDialogs dialogs;
  for (const Case& c : cases) {
    EXPECT_EQ(ui::MessageBox(nullptr, "text", "caption", c.flags), c.answer) << "flags " << c.flags;
  }
  // All four calls ran without a queued answer.
  EXPECT_EQ(dialogs.Unscripted(), 4);
}

TEST(SeamsTest, NestedScriptsRestoreTheOuterHandlers) {
  ScriptedDialogs outer;
  outer.AnswerMessage(ui::IDYES);
  {
    // The inner object takes over all the handlers until its scope ends.
    ScriptedDialogs inner;
    inner.AnswerMessage(ui::IDCANCEL);
    EXPECT_EQ(ui::MessageBox(nullptr, "inner", "", ui::MB_YESNOCANCEL), ui::IDCANCEL);
    inner.AnswerFile("/tmp/inner.sql");
    EXPECT_EQ(ui::ChooseFile({}), std::optional<std::string>("/tmp/inner.sql"));
    // This text goes to the inner clipboard only. At 641 and 642, the outer object has recorded
    // nothing, and reading the clipboard gives an empty text.
    ui::SetClipboardText("inner text");
  }
  EXPECT_EQ(ui::MessageBox(nullptr, "outer", "", ui::MB_YESNOCANCEL), ui::IDYES);
  ASSERT_EQ(outer.Messages().size(), 1u);
  EXPECT_EQ(outer.Messages()[0].text, "outer");
  // The outer object has no file answer queued, so the chooser returns nothing.
  EXPECT_EQ(ui::ChooseFile({}), std::nullopt);
  EXPECT_TRUE(outer.ClipboardTexts().empty());
  EXPECT_EQ(ui::GetClipboardText(), "");
}

TEST(SeamsTest, FileAndFolderChoosersAnswerFromTheScript) {
  ScriptedDialogs dialogs;
  dialogs.AnswerFile("/data/a.sql");
  // A queued nullopt stands for a cancelled chooser. Because it was scripted, it is not counted as
  // unscripted.
  dialogs.AnswerFile(std::nullopt);
  dialogs.AnswerFolder("/backup");

  ui::FileChooserRequest save;
  save.save = true;
  save.title = "SQLの保存";
  save.initialFileName = "*.sql";
  save.filters = {{"SQLファイル", "*.sql"}, {"全てのファイル", "*.*"}};
  save.defaultExtension = "sql";
  EXPECT_EQ(ui::ChooseFile(save), std::optional<std::string>("/data/a.sql"));
  EXPECT_EQ(ui::ChooseFile(ui::FileChooserRequest{}), std::nullopt);
  EXPECT_EQ(ui::ChooseFolder({nullptr, "復元先の選択", "フォルダの選択", ""}), std::optional<std::string>("/backup"));
  // No folder answer is left, so this returns nothing and is the single unscripted call checked at
  // 673.
  EXPECT_EQ(ui::ChooseFolder({}), std::nullopt);

  // Both file chooser requests are recorded in order, with every field of the request.
  const auto files = dialogs.FileChoosers();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_TRUE(files[0].save);
  EXPECT_EQ(files[0].title, "SQLの保存");
  EXPECT_EQ(files[0].initialFileName, "*.sql");
  EXPECT_EQ(files[0].filters, save.filters);
  EXPECT_EQ(files[0].defaultExtension, "sql");
  const auto folders = dialogs.FolderChoosers();
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[0].title, "復元先の選択");
  EXPECT_EQ(folders[0].caption, "フォルダの選択");
  EXPECT_EQ(dialogs.Unscripted(), 1);  // the second folder chooser
}

TEST(SeamsTest, ShellOpenAndClipboardAreRecorded) {
  ScriptedDialogs dialogs;
  EXPECT_TRUE(ui::ShellOpen("/opt/vantrel/Vantrel.chm"));
  // The first ShellOpen got true with no result set. From now on, calls get false, and every call
  // is recorded either way.
  dialogs.SetShellOpenResult(false);
  EXPECT_FALSE(ui::ShellOpen("/opt/vantrel/sql"));
  EXPECT_EQ(dialogs.ShellOpened(), (std::vector<std::string>{"/opt/vantrel/Vantrel.chm", "/opt/vantrel/sql"}));

  EXPECT_TRUE(ui::SetClipboardText("一行目\r\n"));
  EXPECT_TRUE(ui::SetClipboardText("select 1"));
  // Reading the clipboard returns the last text set.
  EXPECT_EQ(ui::GetClipboardText(), "select 1");
  EXPECT_EQ(dialogs.ClipboardTexts(), (std::vector<std::string>{"一行目\r\n", "select 1"}));
}

TEST(SeamsTest, QtFilterAndDefaultExtension) {
  // The form is "description (patterns)". Semicolons between patterns become spaces, and a
  // description equal to the patterns stands alone.
  EXPECT_EQ(ui::QtNameFilter({"SQLファイル", "*.sql"}), "SQLファイル (*.sql)");
  EXPECT_EQ(ui::QtNameFilter({"テキスト", "*.txt;*.csv"}), "テキスト (*.txt *.csv)");
  EXPECT_EQ(ui::QtNameFilter({"*.mdb", "*.mdb"}), "*.mdb");

  struct Case {
    const char* path;
    const char* extension;
    const char* expected;
  };
  // The extension is appended with a dot only when the last path part has no dot. A dot in a
  // folder name does not count, and an empty extension or a trailing slash leaves the path
  // unchanged.
  const Case cases[] = {
      {"/a/b/out", "sql", "/a/b/out.sql"},  {"/a/b/out.txt", "sql", "/a/b/out.txt"},
      {"/a/b.d/out", "sql", "/a/b.d/out.sql"}, {"/a/b/out", "", "/a/b/out"},
      {"/a/b/", "sql", "/a/b/"},            {"out", "sql", "out.sql"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::WithDefaultExtension(c.path, c.extension), c.expected) << c.path;
  }
}

}  // namespace
