/*
 * ShellOpen passes every target to the current handler of a HandlerSlot, which SetShellOpenHandler
 * can replace. The production handler, OpenWithDesktop, starts executable files itself and hands
 * every other target to QDesktopServices on the UI thread, waiting for its result.
 */
#include "platform/ui/ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "platform/ui/HandlerSlot.h"
#include "platform/ui/UiThread.h"

namespace vantrel::ui {
namespace {

bool OpenWithDesktop(const std::string& target) {
  if (target.empty()) {
    return false;
  }
  const QString text = QString::fromStdString(target);
  const QFileInfo info(text);
  if (info.isFile() && info.isExecutable()) {
    // Started directly: a desktop would only offer to open the program as a file.
    return QProcess::startDetached(info.absoluteFilePath(), QStringList(), info.absolutePath());
  }
  // An existing path, or any absolute one even if missing, becomes a file URL. Anything else goes
  // through QUrl::fromUserInput, which turns free text into a URL.
  const QUrl url = info.exists() || text.startsWith('/') ? QUrl::fromLocalFile(info.absoluteFilePath())
                                                         : QUrl::fromUserInput(text);
  if (!url.isValid()) {
    return false;
  }
  bool opened = false;
  // opened stays false when SendToUi does not run the lambda.
  SendToUi([&url, &opened] { opened = QDesktopServices::openUrl(url); });
  return opened;
}

HandlerSlot<bool(const std::string&)>& Slot() {
  static HandlerSlot<bool(const std::string&)> slot(OpenWithDesktop);
  return slot;
}

}  // namespace

bool ShellOpen(const std::string& target) { return Slot().Current()(target); }

ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler) { return Slot().Exchange(std::move(handler)); }

}  // namespace vantrel::ui
