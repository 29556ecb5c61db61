#pragma once
// The folder chooser behind a replaceable handler. Production shows a
// QFileDialog in folder mode; tests answer from a script.

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace vantrel::ui {

// What one folder chooser asks. Texts are UTF-8.
struct FolderChooserRequest {
  QWidget* parent = nullptr;
  std::string title;          // window title
  std::string caption;        // the prompt shown above the folders
  std::string initialFolder;  // empty: the current folder
};

// Answers a folder chooser with the chosen folder, or nothing when cancelled.
using FolderChooserHandler = std::function<std::optional<std::string>(const FolderChooserRequest&)>;

// Shows the chooser; returns the chosen folder's full path (no trailing '/'),
// or nothing when the user cancelled or there is no application object. Any
// thread; the production chooser runs modally on the UI thread.
std::optional<std::string> ChooseFolder(const FolderChooserRequest& request);

// Installs handler for every later ChooseFolder call and returns the one it
// replaces; an empty handler brings back the production one. Any thread.
FolderChooserHandler SetFolderChooserHandler(FolderChooserHandler handler);

}  // namespace vantrel::ui
