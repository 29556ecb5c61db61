/*
 * Drives the settings dialog through the frame's command and checks it against the app's settings
 * and the ini file in the base folder. RunSettings queues a poller before starting the command, so
 * the poller runs inside the dialog's modal loop, finds the dialog and hands it to a test's
 * lambda, which must close it. Box and Press reach the basic page's check boxes and the dialog's
 * buttons by id. Stored reloads the file from disk on each call, so a check sees what was written,
 * not what is in memory.
 */
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTabBar>

#include "app/shell/SettingBasicPage.h"
#include "app/shell/SettingDlg.h"
#include "controls/HwndTabCtrl.h"
#include "tests/frame/FrameTestSupport.h"
#include "tests/support/ReadFile.h"

namespace vantrel::test {
namespace {

class SettingDlgTest : public FrameTest {
 protected:
  // Runs command 32795 and lets act work on the dialog while it is shown.
  void RunSettings(std::function<void(CSettingDlg&)> act) {
    // Set only when the poller finds the dialog; checked after Run so a dialog that never appeared
    // fails the test instead of passing silently.
    bool seen = false;
    // The lambda copies act but captures answer by reference so it can re-queue itself; answer
    // outlives every queued call because they all run before Run returns.
    std::function<void(int)> answer = [&, act](int attempt) {
      auto* dialog = dynamic_cast<CSettingDlg*>(QApplication::activeModalWidget());
      if (dialog == nullptr) {
        // Polls every 10 ms for at most 500 tries, about five seconds; giving up leaves seen
        // false.
        if (attempt < 500) QTimer::singleShot(10, [&, attempt] { answer(attempt + 1); });
        return;
      }
      seen = true;
      act(*dialog);
      // A dialog left open would keep Run blocked in its modal loop, so it is rejected after the
      // failure is recorded.
      if (dialog->isVisible()) {
        ADD_FAILURE() << "the settings dialog stayed open";
        dialog->reject();
      }
    };
    // Queued with zero delay, so it first runs once Run's modal loop is processing events.
    QTimer::singleShot(0, [&] { answer(0); });
    ASSERT_TRUE(Run(ID_TOOL_SETTINGS));
    ASSERT_TRUE(seen);
  }

  static QCheckBox* Box(CSettingDlg& dialog, int id) { return dialog.BasicPage()->Control(id); }
  static void Press(CSettingDlg& dialog, int id) {
    QTest::mouseClick(static_cast<QAbstractButton*>(dialog.Control(id)), Qt::LeftButton);
  }
  std::string IniPath() const { return Base() + "Vantrel.ini"; }
  CSettings Stored() const {
    CSettings stored;
    stored.Load(IniPath());
    return stored;
  }
};

TEST_F(SettingDlgTest, ShowsTheBasicPageWithTheRecordsSwitches) {
  Start();
  m_app->Settings().m_logTabActive = 0;
  m_app->Settings().m_incrementalSearch = 1;
  EXPECT_TRUE(Available(ID_TOOL_SETTINGS));
  RunSettings([](CSettingDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle().toStdString(), "設定");
    CHwndTabCtrl* tabs = dialog.TabCtrl();
    ASSERT_EQ(tabs->GetItemCount(), 1);
    EXPECT_EQ(tabs->GetItemText(0), "基本設定");
    EXPECT_EQ(tabs->CurrentPage(), 0);
    EXPECT_TRUE(dialog.BasicPage()->isVisible());
    EXPECT_EQ(Box(dialog, CSettingBasicPage::IDC_LOGTAB_ACTIVE)->text().toStdString(),
              "ログが更新された場合はログタブをアクティブにする(&L)");
    EXPECT_EQ(Box(dialog, CSettingBasicPage::IDC_INCREMENTAL_SEARCH)->text().toStdString(),
              "ツリーでインクリメンタルサーチを使う(&I)");
    EXPECT_FALSE(Box(dialog, CSettingBasicPage::IDC_LOGTAB_ACTIVE)->isChecked());
    EXPECT_TRUE(Box(dialog, CSettingBasicPage::IDC_INCREMENTAL_SEARCH)->isChecked());
    EXPECT_EQ(static_cast<QPushButton*>(dialog.Control(CSettingDlg::IDC_CANCEL))->text().toStdString(), "ｷｬﾝｾﾙ");
    Press(dialog, CSettingDlg::IDC_CANCEL);
  });
}

TEST_F(SettingDlgTest, OkStoresTheSwitchesAndWritesTheWholeFile) {
  Start();
  CSettings& settings = m_app->Settings();
  settings.m_logTabActive = 1;
  settings.m_incrementalSearch = 1;
  settings.m_server = "srv-now";
  settings.m_database = "売上";
  settings.m_user = "someone";
  ASSERT_FALSE(std::filesystem::exists(IniPath()));

  // OK without a change still writes every key, the connection's too.
  RunSettings([](CSettingDlg& dialog) { Press(dialog, CSettingDlg::IDC_OK); });
  ASSERT_TRUE(std::filesystem::exists(IniPath()));
  EXPECT_EQ(Stored().m_server, "srv-now");
  EXPECT_EQ(Stored().m_database, "売上");
  EXPECT_EQ(Stored().m_user, "someone");
  EXPECT_EQ(Stored().m_logTabActive, 1);

  // One box by mouse, the other by the space key.
  RunSettings([](CSettingDlg& dialog) {
    QTest::mouseClick(Box(dialog, CSettingBasicPage::IDC_LOGTAB_ACTIVE), Qt::LeftButton);
    Box(dialog, CSettingBasicPage::IDC_INCREMENTAL_SEARCH)->setFocus();
    QTest::keyClick(Box(dialog, CSettingBasicPage::IDC_INCREMENTAL_SEARCH), Qt::Key_Space);
    Press(dialog, CSettingDlg::IDC_OK);
  });
  // Both switches start at 1 here, so one toggle each yields 0, both in memory and in the reloaded
  // file, while the connection keys keep their values.
  EXPECT_EQ(settings.m_logTabActive, 0);
  EXPECT_EQ(settings.m_incrementalSearch, 0);
  EXPECT_EQ(Stored().m_logTabActive, 0);
  EXPECT_EQ(Stored().m_incrementalSearch, 0);
  EXPECT_EQ(Stored().m_server, "srv-now");
}

TEST_F(SettingDlgTest, CancelChangesNothing) {
  Start();
  CSettings& settings = m_app->Settings();
  RunSettings([](CSettingDlg& dialog) { Press(dialog, CSettingDlg::IDC_OK); });
  const std::string before = ReadFile(IniPath());
  // Both ways of cancelling run after clicking both switches, and each is compared against the
  // same baseline file written by the OK above.
  for (bool byEscape : {false, true}) {
    RunSettings([byEscape](CSettingDlg& dialog) {
      QTest::mouseClick(Box(dialog, CSettingBasicPage::IDC_LOGTAB_ACTIVE), Qt::LeftButton);
      QTest::mouseClick(Box(dialog, CSettingBasicPage::IDC_INCREMENTAL_SEARCH), Qt::LeftButton);
      if (byEscape) {
        QTest::keyClick(&dialog, Qt::Key_Escape);
      } else {
        Press(dialog, CSettingDlg::IDC_CANCEL);
      }
    });
    EXPECT_EQ(settings.m_logTabActive, 1) << byEscape;
    EXPECT_EQ(settings.m_incrementalSearch, 1) << byEscape;
    EXPECT_EQ(ReadFile(IniPath()), before) << byEscape;
  }
}

}  // namespace
}  // namespace vantrel::test
