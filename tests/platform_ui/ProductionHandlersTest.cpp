// The production handlers, driven on the offscreen platform: a timer finds the
// dialog the handler opened, checks it and answers it like a user.

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/ui/Clipboard.h"
#include "platform/ui/FileChooser.h"
#include "platform/ui/FolderChooser.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ShellOpen.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TempFolder.h"

namespace ui = vantrel::ui;
using namespace std::chrono_literals;

namespace {

// Creates the application for this suite and destroys it when the suite ends. Every test opens a
// real dialog and answers it from a timer.
class ProductionHandlersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { vantrel::test::QtTestApp::Create(); }
  static void TearDownTestSuite() { vantrel::test::QtTestApp::Destroy(); }

  // Calls act with the first visible top-level widget of type W once it shows;
  // the modal loop of the handler under test delivers the timer.
  template <typename W>
  static void WhenShown(std::function<void(W*)> act) {
    // The timer is parented to the application, so it is deleted with the application even if it
    // never finds its widget. WhenShown must be called before the handler, because the handler
    // blocks in a modal loop; that loop delivers the timeout.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        // The visibility check skips hidden top-level widgets left over from earlier cases.
        if (auto* found = qobject_cast<W*>(widget); found != nullptr && found->isVisible()) {
          // Stopping before act makes the callback run once. deleteLater is used because the timer
          // cannot be deleted inside its own timeout.
          timer->stop();
          timer->deleteLater();
          // act runs inside the handler's modal loop. Closing the dialog there ends the loop and
          // lets the handler return.
          act(found);
          return;
        }
      }
    });
    // Polls every 10 ms with no limit, so if no widget of type W ever shows, the timer keeps
    // running.
    timer->start(10);
  }
};

// The Japanese caption expected for each standard button. at throws for any button missing from
// this map, which fails the test.
const std::map<QMessageBox::StandardButton, QString> kButtonTexts = {
    {QMessageBox::Ok, QStringLiteral("OK")},
    {QMessageBox::Cancel, QStringLiteral("キャンセル")},
    {QMessageBox::Yes, QStringLiteral("はい")},
    {QMessageBox::No, QStringLiteral("いいえ")},
};

TEST_F(ProductionHandlersTest, MessageBoxButtonsIconsAndAnswers) {
  struct Case {
    unsigned flags;
    int key;
    int answer;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
  };
  // Return takes the default button, and MB_DEFBUTTON2 makes the second button the default. Escape
  // takes the close answer: IDOK for OK alone, IDNO for Yes/No, and IDCANCEL when a cancel button
  // exists.
  const Case cases[] = {
      {ui::MB_OK, Qt::Key_Escape, ui::IDOK, QMessageBox::NoIcon, QMessageBox::Ok},
      {ui::MB_OKCANCEL | ui::MB_ICONQUESTION, Qt::Key_Return, ui::IDOK, QMessageBox::Question,
       QMessageBox::Ok | QMessageBox::Cancel},
      {ui::MB_OKCANCEL | ui::MB_DEFBUTTON2, Qt::Key_Return, ui::IDCANCEL, QMessageBox::NoIcon,
       QMessageBox::Ok | QMessageBox::Cancel},
      {ui::MB_YESNO | ui::MB_ICONWARNING, Qt::Key_Return, ui::IDYES, QMessageBox::Warning,
       QMessageBox::Yes | QMessageBox::No},
      {ui::MB_YESNO | ui::MB_DEFBUTTON2, Qt::Key_Return, ui::IDNO, QMessageBox::NoIcon,
       QMessageBox::Yes | QMessageBox::No},
      {ui::MB_YESNO | ui::MB_ICONERROR, Qt::Key_Escape, ui::IDNO, QMessageBox::Critical,
       QMessageBox::Yes | QMessageBox::No},
      {ui::MB_YESNOCANCEL | ui::MB_ICONINFORMATION, Qt::Key_Escape, ui::IDCANCEL, QMessageBox::Information,
       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // These are declared anew for each case, so nothing captured for one case is read for the
    // next. Capturing by reference is valid because MessageBox blocks until act has run.
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    std::vector<std::pair<QMessageBox::StandardButton, QString>> buttonTexts;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
      text = box->text();
      title = box->windowTitle();
      icon = box->icon();
      buttons = box->standardButtons();
      for (QAbstractButton* button : box->buttons()) {
        buttonTexts.emplace_back(box->standardButton(button), button->text());
      }
      // The key click closes the box, and the handler turns the pressed button into the returned
      // ID.
      QTest::keyClick(box, static_cast<Qt::Key>(c.key));
    });
    EXPECT_EQ(ui::MessageBox(nullptr, "削除しますか？", "確認", c.flags), c.answer);
    EXPECT_EQ(text, QString::fromUtf8("削除しますか？"));
    EXPECT_EQ(title, QString::fromUtf8("確認"));
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(buttons, c.buttons);
    // Every button speaks Japanese, as the program's own dialogs do.
    for (const auto& [which, shown] : buttonTexts) {
      SCOPED_TRACE(which);
      EXPECT_EQ(shown, kButtonTexts.at(which));
    }
  }
}

TEST_F(ProductionHandlersTest, SaveChooserAddsTheDefaultExtension) {
  vantrel::test::TempFolder folder;
  ui::FileChooserRequest request;
  request.save = true;
  request.title = "SQLの保存";
  request.initialFolder = folder.Path();
  // The initial name is a pattern; selectFile at 418 replaces it.
  request.initialFileName = "*.sql";
  request.filters = {{"SQLファイル", "*.sql"}, {"全てのファイル", "*.*"}};
  request.defaultExtension = "sql";
  QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
  QStringList filters;
  QString title;
  WhenShown<QFileDialog>([&](QFileDialog* dialog) {
    mode = dialog->acceptMode();
    filters = dialog->nameFilters();
    title = dialog->windowTitle();
    // The name is chosen without an extension; the expected result at 421 shows ".sql" appended
    // from defaultExtension.
    dialog->selectFile(QString::fromStdString(folder / "生成"));
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, as the OK button calls it
  });
  EXPECT_EQ(ui::ChooseFile(request), std::optional<std::string>(folder / "生成.sql"));
  EXPECT_EQ(mode, QFileDialog::AcceptSave);
  // Each filter appears in the form "description (patterns)".
  EXPECT_EQ(filters, QStringList({QString::fromUtf8("SQLファイル (*.sql)"), QString::fromUtf8("全てのファイル (*.*)")}));
  EXPECT_EQ(title, QString::fromUtf8("SQLの保存"));
}

TEST_F(ProductionHandlersTest, OpenChooserReturnsTheFileOrNothing) {
  vantrel::test::TempFolder folder;
  std::ofstream(folder / "a.mdb") << "x";
  ui::FileChooserRequest request;
  request.initialFolder = folder.Path();
  // The description equals the pattern; SeamsTest shows QtNameFilter then yields the pattern
  // alone.
  request.filters = {{"*.mdb", "*.mdb"}};
  QFileDialog::AcceptMode mode = QFileDialog::AcceptSave;
  WhenShown<QFileDialog>([&](QFileDialog* dialog) {
    mode = dialog->acceptMode();
    dialog->selectFile(QString::fromStdString(folder / "a.mdb"));
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, as the OK button calls it
  });
  EXPECT_EQ(ui::ChooseFile(request), std::optional<std::string>(folder / "a.mdb"));
  EXPECT_EQ(mode, QFileDialog::AcceptOpen);

  // The same request is shown again and cancelled, and the chooser returns nothing.
  WhenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
  EXPECT_EQ(ui::ChooseFile(request), std::nullopt);
}

TEST_F(ProductionHandlersTest, ChooserOfAFolderNotThereYetStartsInItsParentWithNoName) {
  vantrel::test::TempFolder folder;
  ui::FileChooserRequest request;
  // This folder is never created, so the chooser must fall back to its parent, the temporary
  // folder.
  request.initialFolder = folder / "sql";
  // The same fallback is checked for the open chooser and for the save chooser.
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save);
    request.save = save;
    QString directory;
    // The placeholder stays if the name field is missing, so the check at 462 fails instead of
    // passing silently.
    QString name = QString::fromUtf8("(no field)");
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
      directory = dialog->directory().absolutePath();
      // "fileNameEdit" is the object name of the name field in Qt's own file dialog.
      if (auto* field = dialog->findChild<QLineEdit*>("fileNameEdit")) name = field->text();
      dialog->reject();
    });
    EXPECT_EQ(ui::ChooseFile(request), std::nullopt);
    EXPECT_EQ(directory, QDir(QString::fromStdString(folder.Path())).absolutePath());
    EXPECT_EQ(name, QString());
  }
}

// Descriptions often carry their own patterns; they are shown as written,
// once, while the chooser filters by the request's patterns.
TEST_F(ProductionHandlersTest, TypeListShowsTheDescriptionsAsWritten) {
  vantrel::test::TempFolder folder;
  ui::FileChooserRequest request;
  request.initialFolder = folder.Path();
  request.filters = {{"CSV形式(*.csv)", "*.csv"}, {"すべて(*.*)", "*"}, {"SQLファイル", "*.sql"}};
  QStringList shown;
  QStringList filters;
  WhenShown<QFileDialog>([&](QFileDialog* dialog) {
    // If no combo box has this object name, shown stays empty and the check at 483 fails.
    if (const auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
      for (int i = 0; i < types->count(); ++i) shown << types->itemText(i);
    }
    filters = dialog->nameFilters();
    dialog->reject();
  });
  EXPECT_EQ(ui::ChooseFile(request), std::nullopt);
  EXPECT_EQ(shown, QStringList({QString::fromUtf8("CSV形式(*.csv)"), QString::fromUtf8("すべて(*.*)"),
                                QString::fromUtf8("SQLファイル")}));
  // Qt's filters still append the request's patterns even where the description already carries
  // them. The combo box shows only the descriptions, as written.
  EXPECT_EQ(filters, QStringList({QString::fromUtf8("CSV形式(*.csv) (*.csv)"), QString::fromUtf8("すべて(*.*) (*)"),
                                  QString::fromUtf8("SQLファイル (*.sql)")}));
}

TEST_F(ProductionHandlersTest, FolderChooserReturnsTheFolder) {
  vantrel::test::TempFolder folder;
  mkdir((folder / "復元先").c_str(), 0700);
  QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
  QString title;
  bool qtsOwnDialog = false;
  WhenShown<QFileDialog>([&](QFileDialog* dialog) {
    fileMode = dialog->fileMode();
    // The option records whether Qt's own dialog was used; the check at 506 needs it.
    qtsOwnDialog = dialog->testOption(QFileDialog::DontUseNativeDialog);
    title = dialog->windowTitle();
    // Selects the subfolder made at 491, so the returned path must name an existing folder.
    dialog->selectFile(QString::fromStdString(folder / "復元先"));
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, as the OK button calls it
  });
  EXPECT_EQ(ui::ChooseFolder({nullptr, "復元先の選択", "フォルダの選択", folder.Path()}),
            std::optional<std::string>(folder / "復元先"));
  EXPECT_EQ(fileMode, QFileDialog::Directory);
  EXPECT_EQ(title, QString::fromUtf8("復元先の選択"));
  EXPECT_TRUE(qtsOwnDialog);  // a native chooser would not show the caption
}

TEST_F(ProductionHandlersTest, ClipboardKeepsJapaneseText) {
  // The tab and the CRLF must survive the round trip unchanged.
  ASSERT_TRUE(ui::SetClipboardText("選択した行\tです\r\n"));
  EXPECT_EQ(ui::GetClipboardText(), "選択した行\tです\r\n");
  // A text handed over whole is kept as it is and read back the same, by us
  // and through the platform's clipboard as other programs read it.
  std::string large = "大きな\tテキスト\r\n";
  // This passes the text as an rvalue, the path the comment above describes.
  ASSERT_TRUE(ui::SetClipboardText(std::move(large)));
  EXPECT_EQ(ui::GetClipboardText(), "大きな\tテキスト\r\n");
  // Reads Qt's clipboard directly, bypassing the ui wrapper, as another program would see it.
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasText());
  EXPECT_EQ(data->text(), QString::fromUtf8("大きな\tテキスト\r\n"));
  // The raw text/plain bytes must be the same UTF-8 that went in.
  EXPECT_EQ(data->data(QStringLiteral("text/plain")), QByteArray("大きな\tテキスト\r\n"));
}

TEST_F(ProductionHandlersTest, ShellOpenStartsAnExecutable) {
  vantrel::test::TempFolder folder;
  const std::string marker = folder / "started";
  const std::string program = folder / "program.sh";
  // The script writes a marker file; its path is single-quoted for the shell.
  std::ofstream(program) << "#!/bin/sh\necho started > '" << marker << "'\n";
  // Without the execute bit, the script could not be started directly.
  chmod(program.c_str(), 0700);
  // An empty path is refused with false.
  EXPECT_FALSE(ui::ShellOpen(""));
  ASSERT_TRUE(ui::ShellOpen(program));
  struct stat info {};
  // The program runs asynchronously, so this waits for the marker: up to 2000 × 10 ms, which is 20
  // seconds.
  for (int i = 0; i < 2000 && stat(marker.c_str(), &info) != 0; ++i) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(stat(marker.c_str(), &info), 0) << "the program did not run";
}

}  // namespace
