/*
 * Drives the application's about and new-instance commands and its current-instance pointer. These
 * run inside a Qt application built once per suite, on the fixture's fresh folders. A modal dialog
 * is answered by a zero-delay timer queued before the command; it fires once the dialog's own
 * event loop runs, records what it sees and clicks OK. Shell opens are recorded by the scripted
 * dialogs, which also decide whether they succeed.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QTimer>

#include "app/shell/AboutDlg.h"
#include "app/shell/CommandIds.h"
#include "app/shell/TolvaneApp.h"
#include "tests/appsettings/AppFixture.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

class AppCommandsTest : public vantrel::test::AppFixture {
 protected:
  // Widgets need a QApplication, so one is created for all the suite's tests and destroyed after
  // them.
  static void SetUpTestSuite() { vantrel::test::QtTestApp::Create(); }
  static void TearDownTestSuite() { vantrel::test::QtTestApp::Destroy(); }
};

TEST_F(AppCommandsTest, AboutDialogShowsCaptionIconTextAndOk) {
  CAboutDlg dialog;
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Tolvaneのﾊﾞｰｼﾞｮﾝ情報");
  EXPECT_EQ(dialog.VersionLabel()->text().toStdString(), "Vantrel Version 1.0 Beta7");
  EXPECT_FALSE(dialog.IconLabel()->pixmap().isNull());
  EXPECT_EQ(dialog.OkButton()->text().toStdString(), "OK");

  dialog.show();
  // The caption fits the label area of a title bar as wide as the dialog,
  // one with every button and in a bold face a fifth larger than the
  // dialog's, as window managers may draw it.
  QFont bold = dialog.font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.2);
  QStyleOptionTitleBar titleBar;
  titleBar.initFrom(&dialog);
  titleBar.text = dialog.windowTitle();
  titleBar.fontMetrics = QFontMetrics(bold);
  titleBar.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
  // The title bar is as tall as the bold font plus 8 pixels. Only the width of its label area is
  // compared.
  titleBar.rect = QRect(0, 0, dialog.width(), QFontMetrics(bold).height() + 8);
  const QRect label =
      dialog.style()->subControlRect(QStyle::CC_TitleBar, &titleBar, QStyle::SC_TitleBarLabel, &dialog);
  // A caption wider in the bold face than the label area fails here.
  EXPECT_GE(label.width(), QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()));

  // Clicking OK must both accept the dialog and hide it.
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(AppCommandsTest, AboutCommandShowsTheDialogModally) {
  CTolvaneApp app;
  std::string shownCaption;
  // Queued before OnCommand, this runs inside the modal dialog's event loop. If the active modal
  // widget is not the about dialog, it does nothing, and the empty shownCaption fails the check
  // below.
  QTimer::singleShot(0, [&shownCaption] {
    if (auto* dialog = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget())) {
      shownCaption = dialog->windowTitle().toStdString();
      dialog->OkButton()->click();
    }
  });
  EXPECT_TRUE(app.OnCommand(ID_APP_ABOUT));
  EXPECT_EQ(shownCaption, "Tolvaneのﾊﾞｰｼﾞｮﾝ情報");
}

TEST_F(AppCommandsTest, NewInstanceOpensTheRunningExecutable) {
  vantrel::test::ScriptedDialogs dialogs;
  CTolvaneApp app;
  EXPECT_TRUE(app.OnCommand(ID_APP_NEW_INSTANCE));
  // /proc/self/exe links to the running test binary, which must be the one path passed to the
  // shell open.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(dialogs.ShellOpened(), std::vector<std::string>{self});
  // The command writes nothing into the base folder.
  EXPECT_TRUE(std::filesystem::is_empty(m_home.Path()));

  dialogs.SetShellOpenResult(false);
  // When the shell open fails, OnNewInstance returns false.
  EXPECT_FALSE(app.OnNewInstance());
}

TEST_F(AppCommandsTest, CurrentIsTheLatestLiveApplication) {
  // Current() is the most recently constructed instance still alive. It goes back to the outer one
  // when the inner is destroyed, and to nullptr when none is left.
  EXPECT_EQ(CTolvaneApp::Current(), nullptr);
  {
    CTolvaneApp outer;
    EXPECT_EQ(CTolvaneApp::Current(), &outer);
    {
      CTolvaneApp inner;
      EXPECT_EQ(CTolvaneApp::Current(), &inner);
    }
    EXPECT_EQ(CTolvaneApp::Current(), &outer);
  }
  EXPECT_EQ(CTolvaneApp::Current(), nullptr);
}

}  // namespace
