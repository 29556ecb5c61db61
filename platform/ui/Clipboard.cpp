#include "platform/ui/Clipboard.h"

#include <mutex>

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include "platform/ui/UiThread.h"

namespace vantrel::ui {
namespace {

bool SetQClipboardText(const std::string& text) {
  bool placed = false;
  SendToUi([&text, &placed] {
    // A QCoreApplication without a GUI has no clipboard.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
      return;
    }
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    placed = true;
  });
  return placed;
}

std::string GetQClipboardText() {
  std::string text;
  SendToUi([&text] {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
      return;
    }
    text = QGuiApplication::clipboard()->text().toStdString();
  });
  return text;
}

ClipboardHandler Production() { return ClipboardHandler{SetQClipboardText, GetQClipboardText}; }

// The two operations change together, so the pair has its own lock rather
// than two handler slots.
std::mutex g_mutex;
ClipboardHandler& Current() {
  static ClipboardHandler current = Production();
  return current;
}

}  // namespace

bool SetClipboardText(const std::string& text) {
  std::function<bool(const std::string&)> setText;
  {
    std::lock_guard lock(g_mutex);
    setText = Current().setText;
  }
  return setText(text);
}

std::string GetClipboardText() {
  std::function<std::string()> getText;
  {
    std::lock_guard lock(g_mutex);
    getText = Current().getText;
  }
  return getText();
}

ClipboardHandler SetClipboardHandler(ClipboardHandler handler) {
  std::lock_guard lock(g_mutex);
  ClipboardHandler previous = Current();
  Current() = handler.setText && handler.getText ? std::move(handler) : Production();
  return previous;
}

}  // namespace vantrel::ui
