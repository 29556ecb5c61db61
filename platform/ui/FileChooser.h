#pragma once
// The open-file and save-file choosers behind a replaceable handler.
// Production shows a QFileDialog; tests answer from a script.

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace vantrel::ui {

// One entry of a chooser's type list: "SQLファイル" with "*.sql". Several
// patterns are separated by ';' ("*.txt;*.csv").
struct FileFilter {
  std::string description;
  std::string pattern;

  bool operator==(const FileFilter&) const = default;
};

// What one file chooser asks. Texts are UTF-8.
struct FileChooserRequest {
  QWidget* parent = nullptr;
  bool save = false;                // save chooser (any name) or open chooser (an existing file)
  std::string title;                // window title; empty gives the chooser's own
  std::string initialFolder;        // empty: the current folder
  std::string initialFileName;      // preset name; a name with '*' or '?' presets nothing
  std::vector<FileFilter> filters;  // the first one is selected
  std::string defaultExtension;     // without the dot; added to a chosen name without extension
  bool overwritePrompt = true;      // save chooser asks before choosing an existing file
};

// Answers a chooser with the chosen full path, or nothing when cancelled.
using FileChooserHandler = std::function<std::optional<std::string>(const FileChooserRequest&)>;

// Shows the chooser; returns the chosen file's full path, or nothing when the
// user cancelled or there is no application object. Any thread; the production
// chooser runs modally on the UI thread.
std::optional<std::string> ChooseFile(const FileChooserRequest& request);

// Installs handler for every later ChooseFile call and returns the one it
// replaces; an empty handler brings back the production one. Any thread.
FileChooserHandler SetFileChooserHandler(FileChooserHandler handler);

// Qt's form of one filter: "SQLファイル (*.sql)"; ';' between patterns becomes a space.
std::string QtNameFilter(const FileFilter& filter);

// path with "." + extension added when its last component has no extension
// (and extension is not empty).
std::string WithDefaultExtension(const std::string& path, const std::string& extension);

}  // namespace vantrel::ui
