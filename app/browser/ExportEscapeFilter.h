#pragma once
// Escape pressed anywhere in a window calls a handler: how an export is
// stopped while the panes are locked, when the key may reach any widget or
// the window itself. Installed on the application for its lifetime. UI
// thread only.

#include <functional>

#include <QObject>

class QWidget;

class ExportEscapeFilter : public QObject {
 public:
  ExportEscapeFilter(QWidget* window, std::function<void()> onEscape);
  ~ExportEscapeFilter() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* m_window;
  std::function<void()> m_onEscape;
};
