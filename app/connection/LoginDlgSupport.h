#pragma once
// Small helpers the sources of CLoginDlg share: text conversion and the
// dialog's message boxes. UI thread only.

#include <string>
#include <string_view>

#include <QString>

#include "platform/ui/MessageBox.h"

class QWidget;

namespace logindlg {

inline std::string ToStd(const QString& text) { return text.toStdString(); }
inline QString ToQt(const std::string& text) { return QString::fromStdString(text); }

inline int Ask(QWidget* parent, const std::string& text, unsigned flags) {
  return vantrel::ui::MessageBox(parent, text, {}, flags | vantrel::ui::MB_ICONQUESTION);
}

inline void Tell(QWidget* parent, const std::string& text) {
  vantrel::ui::MessageBox(parent, text, {}, vantrel::ui::MB_OK | vantrel::ui::MB_ICONEXCLAMATION);
}

// format with its one "%s" replaced by name.
inline std::string WithName(std::string_view format, const std::string& name) {
  const std::size_t at = format.find("%s");
  return std::string(format.substr(0, at)).append(name).append(format.substr(at + 2));
}

}  // namespace logindlg
