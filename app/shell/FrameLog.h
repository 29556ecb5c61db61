#pragma once
// What a part of the program may tell the user through the main window: a
// line in the log, a status text, the incremental search text and the
// status bar's progress bar. UI thread only, except SendLogText.

#include <cstddef>
#include <cstdint>

class CProgressStatusBar;

// Data kind of a data-copy message that carries a log line.
inline constexpr unsigned long kCopyDataLogText = 4;

class FrameLog {
 public:
  // Appends one line to the log and shows it in the status bar's message pane.
  virtual void AddLog(const char* text) = 0;
  // Logs the numbered text (see StringResources.h).
  virtual void AddLog(unsigned stringId) = 0;
  // Sets the message pane; an empty text clears it.
  virtual void SetStatusMessage(const char* text) = 0;
  // Sets the search pane to "Search : text", or empties it for an empty text.
  virtual void SetSearchText(const char* text) = 0;
  // The status bar that shows a long task's progress, or null.
  virtual CProgressStatusBar* ProgressStatusBar() const = 0;

  // ---- messages from workers, handled on the UI thread --------------------

  // A data-copy message: kind kCopyDataLogText carries a zero-terminated log
  // line; other kinds are ignored.
  void OnCopyData(unsigned long dataKind, const void* data, std::size_t size);
  // A thread message: non-zero wParam logs the text, zero shows it as status.
  void OnThreadMessage(std::intptr_t wParam, const char* text);

 protected:
  ~FrameLog() = default;
};

// Hands a log line from a worker thread to log and returns once it has been
// logged. On the UI thread the line is logged at once. Nothing happens for a
// null log. Any thread.
void SendLogText(FrameLog* log, const char* text);
