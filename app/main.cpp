// vantrel: the program. Qt's application object, then the program's own
// start-up, the message loop and the end of the run.

#include <cstdlib>
#include <string>

#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include "app/shell/TolvaneApp.h"
#include "platform/core/ExecuteEvent.h"
#include "platform/ui/TerminationSignals.h"

namespace {

// VANTREL_SCREENSHOT names a PNG file that receives a picture of the main
// window once it has settled: scripts use it on a display nobody looks at.
void ScheduleScreenshot(CTolvaneApp& app) {
  const char* path = std::getenv("VANTREL_SCREENSHOT");
  if (path == nullptr || *path == '\0') return;
  const std::string target = path;
  QTimer::singleShot(1500, [&app, target] {
    if (QWidget* window = app.MainWindow()) {
      window->grab().save(QString::fromStdString(target), "PNG");
    }
  });
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vantrel"));
  // The installed desktop entry's name, so that a desktop finds the icon.
  QApplication::setDesktopFileName(QStringLiteral("org.vantrel.Vantrel"));
  // Every running copy shares the execute event; it exists from the start.
  vantrel::platform::ExecuteEvent();

  CTolvaneApp app;
  if (!app.InitInstance()) {
    return 1;
  }
  ScheduleScreenshot(app);
  vantrel::ui::CloseWindowsOnTerminationSignals();
  const int result = QApplication::exec();
  app.ExitInstance();
  return result;
}
