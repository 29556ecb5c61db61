/*
 * Checks that the application's start installs Qt's Japanese translation catalogue. Qt's own
 * strings, a line edit's standard menu and the file choosers must come out in Japanese, and a
 * second install must still leave one translator. Text counts as Japanese when it holds any kana
 * or CJK ideograph. Each test gets the fixture's folders plus a runtime folder named through
 * VANTREL_RUNTIME_DIR, and the Qt application is shared by the suite.
 */
#include "app/shell/QtTranslations.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>

#include "app/shell/TolvaneApp.h"
#include "platform/ui/FileChooser.h"
#include "tests/appsettings/AppFixture.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

namespace {

// Kana or CJK ideographs: the text is Japanese, not Qt's English source.
bool IsJapanese(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // 0x3040–0x30FF covers hiragana and full-width katakana, and 0x4E00–0x9FFF the common CJK
    // ideographs. Halfwidth katakana fall outside both ranges and do not count.
    if ((u >= 0x3040 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF)) return true;
  }
  return false;
}

class QtTranslationsTest : public vantrel::test::AppFixture {
 protected:
  static void SetUpTestSuite() { vantrel::test::QtTestApp::Create(); }
  static void TearDownTestSuite() { vantrel::test::QtTestApp::Destroy(); }

  // This runs in the constructor body, after AppFixture's, so the runtime folder is in the
  // environment before any test starts the application.
  QtTranslationsTest() { m_environment.Set("VANTREL_RUNTIME_DIR", m_runtime.Path()); }

  vantrel::test::TempFolder m_runtime;
};

// The program's start installs Qt's Japanese catalogue, whatever the system
// locale: Qt's own texts (the choosers' labels, the standard menu of a text
// field) come out Japanese.
TEST_F(QtTranslationsTest, StartInstallsJapaneseForQtsOwnTexts) {
  // An English default locale shows that the catalogue is installed whatever the locale;
  // InitInstance must switch the default to Japanese.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  CTolvaneApp app;
  ASSERT_TRUE(app.InitInstance());

  EXPECT_EQ(QLocale().language(), QLocale::Japanese);
  const char* const sources[][2] = {
      {"QFileDialog", "Look in:"},
      {"QFileDialog", "File &name:"},
      {"QFileDialog", "Files of type:"},
      {"QFileDialog", "Save As"},
      {"QFileSystemModel", "Date Modified"},
      {"QPlatformTheme", "Cancel"},
  };
  for (const auto& [context, text] : sources) {
    // translate returns the source text unchanged when no installed translator has it, so English
    // here means the entry was not translated.
    const QString translated = QCoreApplication::translate(context, text);
    EXPECT_TRUE(IsJapanese(translated)) << context << " " << text << ": " << translated.toStdString();
  }

  QLineEdit field;
  field.setText(QStringLiteral("abc"));
  field.selectAll();
  const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
  int entries = 0;
  // Separators carry no text and are skipped. At least five text entries must appear, each of them
  // in Japanese.
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    ++entries;
    EXPECT_TRUE(IsJapanese(action->text())) << action->text().toStdString();
  }
  EXPECT_GE(entries, 5);  // undo, redo, cut, copy, paste, delete, select all

  // ExitInstance pairs with the InitInstance above once the checks are done.
  app.ExitInstance();
}

TEST_F(QtTranslationsTest, InstalledOncePerApplication) {
  ASSERT_TRUE(InstallQtTranslations());
  ASSERT_TRUE(InstallQtTranslations());
  // Only direct children of qApp are counted, so the second install must not add a translator
  // there.
  EXPECT_EQ(qApp->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
}

// The choosers are Qt's own dialog (never a desktop's native one) and show
// their labels, buttons and columns in Japanese.
TEST_F(QtTranslationsTest, ChoosersAreQtsOwnDialogInJapanese) {
  ASSERT_TRUE(InstallQtTranslations());
  // Clearing the chooser handler makes ChooseFile open a dialog, which the timer below must find.
  vantrel::ui::SetFileChooserHandler({});
  vantrel::test::TempFolder folder;
  for (const bool save : {false, true}) {
    vantrel::ui::FileChooserRequest request;
    request.save = save;
    request.initialFolder = folder.Path();
    request.filters = {{"SQLファイル (*.sql)", "*.sql"}};
    std::vector<QString> texts;
    bool nonNative = false;
    bool seen = false;
    // Queued before ChooseFile, this runs inside the dialog's event loop. It reads the labels, the
    // tree view's column headers and the title, then rejects the dialog so ChooseFile returns no
    // value.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      seen = true;
      // DontUseNativeDialog marks Qt's own widget dialog, whose labels and views can be read.
      nonNative = dialog->testOption(QFileDialog::DontUseNativeDialog);
      for (const auto label : {QFileDialog::LookIn, QFileDialog::FileName, QFileDialog::FileType,
                               QFileDialog::Accept, QFileDialog::Reject}) {
        texts.push_back(dialog->labelText(label));
      }
      if (const auto* view = dialog->findChild<QTreeView*>()) {
        for (int column = 0; column < view->model()->columnCount(); ++column) {
          texts.push_back(view->model()->headerData(column, Qt::Horizontal).toString());
        }
      }
      texts.push_back(dialog->windowTitle());
      dialog->reject();
    });
    EXPECT_FALSE(vantrel::ui::ChooseFile(request).has_value());
    // seen stays false when no QFileDialog was modal. texts would then be empty and the loop below
    // would check nothing.
    ASSERT_TRUE(seen) << "save " << save;
    EXPECT_TRUE(nonNative) << "save " << save;
    for (const QString& text : texts) EXPECT_TRUE(IsJapanese(text)) << "save " << save << ": " << text.toStdString();
  }
}

}  // namespace
