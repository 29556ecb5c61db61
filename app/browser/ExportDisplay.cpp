#include "app/browser/ExportDisplay.h"

#include <utility>

#include <QApplication>

#include "app/browser/ExportEscapeFilter.h"
#include "app/browser/ExportPrompts.h"
#include "app/shell/FrameServices.h"
#include "controls/ProgressStatusBar.h"

ExportDisplay::ExportDisplay() = default;

ExportDisplay::~ExportDisplay() = default;

void ExportDisplay::Begin(FrameServices& frame, std::function<void()> stop) {
  if (CProgressStatusBar* statusBar = frame.ProgressStatusBar()) {
    statusBar->SetRange32(0, 0);
    statusBar->ShowProgressBar(0);
  }
  frame.SetStatusMessage(ExportProgressText(0).c_str());
  m_focusBefore = QApplication::focusWidget();
  m_escape = std::make_unique<ExportEscapeFilter>(frame.Window(), std::move(stop));
  // The frame is busy from here: the panes lock and the session's commands go.
  frame.UpdateCommandStates();
}

void ExportDisplay::StopListening() { m_escape.reset(); }

void ExportDisplay::End(FrameServices* frame) {
  m_escape.reset();
  if (frame == nullptr) return;
  if (CProgressStatusBar* statusBar = frame->ProgressStatusBar()) statusBar->ShowProgressBar(-1);
  frame->SetStatusMessage("");
  // The panes unlock before the focus goes back to where it was.
  frame->UpdateCommandStates();
  if (m_focusBefore != nullptr && m_focusBefore->isEnabled()) m_focusBefore->setFocus(Qt::OtherFocusReason);
  m_focusBefore = nullptr;
}
