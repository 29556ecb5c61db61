#pragma once
// The shell's "open": a program is started, anything else (a document, a
// folder, a URL) goes to the desktop's default application. Behind a
// replaceable handler so tests can record what would have been opened.

#include <functional>
#include <string>

namespace vantrel::ui {

// Opens a path or URL; true when it was handed on.
using ShellOpenHandler = std::function<bool(const std::string& target)>;

// Opens target (UTF-8): an executable regular file is started detached with no
// arguments; an existing path is opened as a local file; anything else is taken
// as a URL ("https://...", "mailto:..."). Returns false when target is empty or
// could not be handed on; whether the opened program succeeds is not known.
// Any thread; the desktop hand-over runs on the UI thread.
bool ShellOpen(const std::string& target);

// Installs handler for every later ShellOpen call and returns the one it
// replaces; an empty handler brings back the production one. Any thread.
ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler);

}  // namespace vantrel::ui
