/*
 * Routes clipboard text through a replaceable pair of operations under one mutex. Each call copies
 * the operation it needs while holding the lock and runs it after releasing it, so an operation
 * may itself install a handler. The production pair works through SendToUi and reports that
 * nothing was placed when the application has no GUI.
 */
#include "platform/ui/Clipboard.h"

#include <mutex>

#include <utility>

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>
#include <QStringList>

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

// Plain text held as the UTF-8 it was made in; the UTF-16 form the platform
// may want is made only when a reader asks for it.
class Utf8TextMimeData : public QMimeData {
 public:
  explicit Utf8TextMimeData(std::string text) : m_text(std::move(text)) {}
  QStringList formats() const override { return {QStringLiteral("text/plain")}; }
  bool hasFormat(const QString& mimeType) const override { return mimeType == QLatin1String("text/plain"); }

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
    if (mimeType != QLatin1String("text/plain")) return {};
    const auto size = static_cast<qsizetype>(m_text.size());
    // A reader asking for bytes gets the UTF-8 unchanged; any other type gets a QString decoded
    // from it.
    if (type.id() == QMetaType::QByteArray) return QByteArray(m_text.data(), size);
    return QString::fromUtf8(m_text.data(), size);
  }

 private:
  std::string m_text;
};

bool SetQClipboardOwnedText(std::string&& text) {
  bool placed = false;
  SendToUi([&text, &placed] {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
      return;
    }
    // setMimeData gives the clipboard ownership of the object, which holds the moved string as the
    // text's only copy.
    QGuiApplication::clipboard()->setMimeData(new Utf8TextMimeData(std::move(text)));
    placed = true;
  });
  return placed;
}

ClipboardHandler Production() { return ClipboardHandler{SetQClipboardText, GetQClipboardText}; }

// The two operations change together, so the pair has its own lock rather
// than two handler slots.
std::mutex g_mutex;
ClipboardHandler& Current() {
  static ClipboardHandler current = Production();
  return current;
}
// True while the production pair is installed; only then does the rvalue overload take the
// owned-text path.
bool g_production = true;

}  // namespace

bool SetClipboardText(const std::string& text) {
  std::function<bool(const std::string&)> setText;
  {
    std::lock_guard lock(g_mutex);
    setText = Current().setText;
  }
  return setText(text);
}

bool SetClipboardText(std::string&& text) {
  std::function<bool(const std::string&)> setText;
  {
    std::lock_guard lock(g_mutex);
    if (!g_production) setText = Current().setText;
  }
  return setText ? setText(text) : SetQClipboardOwnedText(std::move(text));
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
  // If either operation is empty, the production pair comes back, so the installed pair never has
  // an empty operation.
  g_production = !(handler.setText && handler.getText);
  Current() = g_production ? Production() : std::move(handler);
  return previous;
}

}  // namespace vantrel::ui
