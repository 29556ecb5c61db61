#pragma once
// The file list of Qt's file chooser in the program's language: Qt's model
// formats the modified time by the system locale (English month names under
// C or en_US) and names folders in English where Qt's catalogues have no
// Japanese. This proxy writes the time by the default locale (the program
// makes that Japanese) and calls a folder a folder in Japanese; everything
// else, sorting included, stays Qt's model's. UI thread only.

#include <QIdentityProxyModel>

namespace vantrel::ui {

class FileListProxy : public QIdentityProxyModel {
  Q_OBJECT

 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

}  // namespace vantrel::ui
