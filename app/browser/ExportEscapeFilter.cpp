/*
 * Runs a handler when Escape is pressed on any widget whose top-level window is the given one, and
 * swallows the key; the filter sits on the application from construction to destruction.
 */
#include "app/browser/ExportEscapeFilter.h"

#include <utility>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

ExportEscapeFilter::ExportEscapeFilter(QWidget* window, std::function<void()> onEscape)
    : m_window(window), m_onEscape(std::move(onEscape)) {
  QCoreApplication::instance()->installEventFilter(this);
}

ExportEscapeFilter::~ExportEscapeFilter() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool ExportEscapeFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
  // window() is the top-level widget, so presses in child widgets match too.
  if (static_cast<QWidget*>(watched)->window() != m_window) return false;
  m_onEscape();
  return true;
}
