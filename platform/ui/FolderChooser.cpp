#include "platform/ui/FolderChooser.h"

#include <QFileDialog>
#include <QString>
#include <QWidget>

#include "platform/ui/FileListProxy.h"
#include "platform/ui/HandlerSlot.h"
#include "platform/ui/UiThread.h"

namespace vantrel::ui {
namespace {

std::optional<std::string> ShowFolderDialog(const FolderChooserRequest& request) {
  std::optional<std::string> chosen;
  SendToUi([&request, &chosen] {
    QFileDialog dialog(request.parent, QString::fromStdString(request.title),
                       QString::fromStdString(request.initialFolder));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Qt's own chooser: translated, and it shows the caption below.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new FileListProxy(&dialog));
    if (!request.caption.empty()) {
      // The chooser has no prompt line of its own; the label of its folder
      // field is the nearest place.
      dialog.setLabelText(QFileDialog::LookIn, QString::fromStdString(request.caption));
    }
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
      chosen = dialog.selectedFiles().constFirst().toStdString();
    }
  });
  return chosen;
}

HandlerSlot<std::optional<std::string>(const FolderChooserRequest&)>& Slot() {
  static HandlerSlot<std::optional<std::string>(const FolderChooserRequest&)> slot(ShowFolderDialog);
  return slot;
}

}  // namespace

std::optional<std::string> ChooseFolder(const FolderChooserRequest& request) { return Slot().Current()(request); }

FolderChooserHandler SetFolderChooserHandler(FolderChooserHandler handler) {
  return Slot().Exchange(std::move(handler));
}

}  // namespace vantrel::ui
