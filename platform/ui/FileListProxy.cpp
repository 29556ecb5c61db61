/*
 * Replaces only the display text of two columns when the source is a QFileSystemModel; for any
 * other source, role or column the identity proxy answers unchanged.
 */
#include "platform/ui/FileListProxy.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QLocale>
#include <QString>

namespace vantrel::ui {
namespace {

// The columns of QFileSystemModel.
constexpr int kTypeColumn = 2;
constexpr int kModifiedColumn = 3;

}  // namespace

QVariant FileListProxy::data(const QModelIndex& index, int role) const {
  const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
  if (files == nullptr || role != Qt::DisplayRole || !index.isValid()) return QIdentityProxyModel::data(index, role);
  const QModelIndex source = mapToSource(index);
  if (index.column() == kModifiedColumn) {
    const QDateTime modified = files->lastModified(source);
    // An invalid time falls through to the source model's own text.
    if (modified.isValid()) return QLocale().toString(modified, QLocale::ShortFormat);
  } else if (index.column() == kTypeColumn && files->isDir(source)) {
    return QStringLiteral("フォルダ");
  }
  return QIdentityProxyModel::data(index, role);
}

}  // namespace vantrel::ui
