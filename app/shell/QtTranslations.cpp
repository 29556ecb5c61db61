#include "app/shell/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

namespace {

constexpr const char* kTranslatorName = "vantrel-qt-ja";

}  // namespace

bool InstallQtTranslations() {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) return false;
  if (application->findChild<QTranslator*>(QString::fromLatin1(kTranslatorName), Qt::FindDirectChildrenOnly)) {
    return true;
  }
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // qtbase holds the widgets' texts; qt_ja is the older catalogue that
  // includes it, for a Qt whose translations are packed that way.
  auto* translator = new QTranslator(application);
  translator->setObjectName(QString::fromLatin1(kTranslatorName));
  if ((translator->load(QStringLiteral("qtbase_ja"), folder) || translator->load(QStringLiteral("qt_ja"), folder)) &&
      QCoreApplication::installTranslator(translator)) {
    return true;
  }
  delete translator;
  return false;
}
