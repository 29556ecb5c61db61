#pragma once
// A session that ends (logout, `kill`, Ctrl+C in a terminal) sends TERM, HUP
// or INT; the program then closes its windows the way the user would, so the
// settings and the history are saved instead of lost.

namespace vantrel::ui {

// From now on TERM, HUP and INT close the application's windows on the UI
// thread (a modal dialog first, then the rest); the application ends when the
// last one has closed, as after the user closed it. A window may still refuse
// (unsaved text the user keeps). Call once, after the application object
// exists. UI thread only. False when the signals could not be taken over.
bool CloseWindowsOnTerminationSignals();

}  // namespace vantrel::ui
