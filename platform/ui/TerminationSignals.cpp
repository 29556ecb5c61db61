#include "platform/ui/TerminationSignals.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

namespace vantrel::ui {
namespace {

// The handler may only write(): the UI thread reads the pipe and does the work.
int g_pipe[2] = {-1, -1};

void OnSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}

void CloseWindows() {
  // A modal dialog's own event loop must end before the windows under it go.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    modal->close();
    QTimer::singleShot(100, &CloseWindows);
    return;
  }
  QApplication::closeAllWindows();
}

}  // namespace

bool CloseWindowsOnTerminationSignals() {
  if (g_pipe[0] >= 0) return true;
  if (QCoreApplication::instance() == nullptr) return false;
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    char bytes[16];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    CloseWindows();
  });
  struct sigaction action {};
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  bool installed = true;
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    installed = ::sigaction(signal, &action, nullptr) == 0 && installed;
  }
  return installed;
}

}  // namespace vantrel::ui
