/*
 * Finds a widget's frame services through its top-level window.
 */
#include "app/shell/FrameServices.h"

#include <QWidget>

FrameServices* FrameServices::FromWidget(const QWidget* widget) {
  return widget == nullptr ? nullptr : dynamic_cast<FrameServices*>(widget->window());
}
