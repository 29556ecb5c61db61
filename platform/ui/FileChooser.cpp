#include "platform/ui/FileChooser.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "platform/ui/FileListProxy.h"
#include "platform/ui/HandlerSlot.h"
#include "platform/ui/UiThread.h"

namespace vantrel::ui {
namespace {

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// The folder itself or its nearest existing parent: a folder that is not
// there yet (a fresh account's SQL folder) would otherwise end up as the
// name in the chooser's name field.
QString ExistingFolder(const std::string& folder) {
  if (folder.empty()) return QString();
  QFileInfo info(QString::fromStdString(folder));
  while (!info.isDir()) {
    const QString parent = info.absolutePath();
    if (parent == info.absoluteFilePath()) return QString();
    info = QFileInfo(parent);
  }
  return info.absoluteFilePath();
}

std::optional<std::string> ShowQFileDialog(const FileChooserRequest& request) {
  std::optional<std::string> chosen;
  SendToUi([&request, &chosen] {
    QFileDialog dialog(request.parent, QString::fromStdString(request.title), ExistingFolder(request.initialFolder));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Qt's own chooser, whatever the desktop: it speaks the program's
    // language through Qt's catalogues and keeps the filters as given.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The type list shows each description as written ("CSV形式(*.csv)"); the
    // patterns Qt filters by are still ours.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setProxyModel(new FileListProxy(&dialog));
    if (!request.overwritePrompt) {
      dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    QStringList nameFilters;
    for (const FileFilter& filter : request.filters) {
      nameFilters << QString::fromStdString(QtNameFilter(filter));
    }
    if (!nameFilters.isEmpty()) {
      dialog.setNameFilters(nameFilters);
    }
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    // A wildcard name is a filter hint, not a name to offer.
    if (!request.initialFileName.empty() && !HasWildcard(request.initialFileName)) {
      dialog.selectFile(QString::fromStdString(request.initialFileName));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
      return;
    }
    std::string path = dialog.selectedFiles().constFirst().toStdString();
    // Some native choosers ignore the default suffix; a save name gets it here.
    if (request.save) {
      path = WithDefaultExtension(path, request.defaultExtension);
    }
    chosen = std::move(path);
  });
  return chosen;
}

HandlerSlot<std::optional<std::string>(const FileChooserRequest&)>& Slot() {
  static HandlerSlot<std::optional<std::string>(const FileChooserRequest&)> slot(ShowQFileDialog);
  return slot;
}

}  // namespace

std::string QtNameFilter(const FileFilter& filter) {
  std::string patterns = filter.pattern;
  for (char& c : patterns) {
    if (c == ';') {
      c = ' ';
    }
  }
  if (filter.description.empty() || filter.description == filter.pattern) {
    return patterns;
  }
  return filter.description + " (" + patterns + ")";
}

std::string WithDefaultExtension(const std::string& path, const std::string& extension) {
  if (extension.empty() || path.empty()) {
    return path;
  }
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name.find('.') != std::string::npos) {
    return path;
  }
  return path + "." + extension;
}

std::optional<std::string> ChooseFile(const FileChooserRequest& request) { return Slot().Current()(request); }

FileChooserHandler SetFileChooserHandler(FileChooserHandler handler) { return Slot().Exchange(std::move(handler)); }

}  // namespace vantrel::ui
