#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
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
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(AppCommandsTest, AboutCommandShowsTheDialogModally) {
  CTolvaneApp app;
  std::string shownCaption;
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
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(dialogs.ShellOpened(), std::vector<std::string>{self});
  EXPECT_TRUE(std::filesystem::is_empty(m_home.Path()));

  dialogs.SetShellOpenResult(false);
  EXPECT_FALSE(app.OnNewInstance());
}

TEST_F(AppCommandsTest, CurrentIsTheLatestLiveApplication) {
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
