#pragma once
// What the window shows while an export runs, the same for every export: the
// progress bar and text in the status bar, Escape anywhere stopping it, and
// the focus given back where it was once the panes unlock. UI thread only.

#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QWidget>

class FrameServices;

class ExportDisplay {
 public:
  ExportDisplay();
  ~ExportDisplay();

  ExportDisplay(const ExportDisplay&) = delete;
  ExportDisplay& operator=(const ExportDisplay&) = delete;

  // Shows the export under way; Escape calls stop from now on. The frame
  // counts as busy from here, so its commands are brought up to date.
  void Begin(FrameServices& frame, std::function<void()> stop);
  // Escape no longer stops anything.
  void StopListening();
  // Clears the status bar, unlocks the panes and gives the focus back;
  // frame may be null (the window going away).
  void End(FrameServices* frame);

 private:
  std::unique_ptr<QObject> m_escape;
  // Where the focus was when the export locked the panes.
  QPointer<QWidget> m_focusBefore;
};
