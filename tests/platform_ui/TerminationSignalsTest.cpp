// The signals a session sends at its end close the windows like a user would,
// a modal dialog first.

#include <csignal>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "platform/ui/TerminationSignals.h"
#include "tests/support/QtTestApp.h"

namespace {

class TerminationSignalsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    vantrel::test::QtTestApp::Create();
    ASSERT_TRUE(vantrel::ui::CloseWindowsOnTerminationSignals());
  }
};

TEST_F(TerminationSignalsTest, EachSignalClosesTheWindows) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(std::raise(signal), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000)) << "signal " << signal;
  }
}

TEST_F(TerminationSignalsTest, ModalDialogClosesBeforeTheWindowUnderIt) {
  QWidget window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QDialog dialog(&window);
  QTimer::singleShot(50, [] { std::raise(SIGTERM); });
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  EXPECT_TRUE(window.isVisible());  // still there when the dialog's loop has ended
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
}

}  // namespace
