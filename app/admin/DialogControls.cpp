#include "app/admin/DialogControls.h"

#include "platform/ui/FileChooser.h"

namespace admin {

std::string ChooseAnyFile(QWidget* owner, bool newFile) {
  vantrel::ui::FileChooserRequest request;
  request.parent = owner;
  request.save = newFile;
  request.initialFileName = "*.*";
  // "*" is what "*.*" means on a system whose file names need no dot.
  request.filters = {{"すべて(*.*)", "*"}};
  request.overwritePrompt = true;
  return vantrel::ui::ChooseFile(request).value_or(std::string());
}

}  // namespace admin
