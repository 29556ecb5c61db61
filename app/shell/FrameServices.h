#pragma once
// Everything a part of the program (a view, a worker's starter, a dialog's
// caller, the connection and administration commands) may use of the main
// window: the log and status texts, the session and its busy state, the run
// control and the history, plus the document and the application. Parts find
// it with FromWidget, never through the main window's class, so each one
// can be built and tested with a small stand-in. UI thread only.

#include "app/shell/FrameHistory.h"
#include "app/shell/FrameLog.h"
#include "app/shell/FrameRunControl.h"
#include "app/shell/FrameSession.h"

class CTolvaneApp;
class CTolvaneDoc;
class QWidget;

class FrameServices : public FrameLog, public FrameSession, public FrameRunControl, public FrameHistory {
 public:
  // The application object: the settings, the base folder, the name lists.
  virtual CTolvaneApp& App() const = 0;
  // The document every view belongs to; null only in a stand-in without one.
  virtual CTolvaneDoc* GetDocument() const = 0;
  // The window dialogs and message boxes are shown over.
  virtual QWidget* Window() = 0;

  // The services of the window widget belongs to, or null when that window
  // offers none.
  static FrameServices* FromWidget(const QWidget* widget);

 protected:
  ~FrameServices() = default;
};
