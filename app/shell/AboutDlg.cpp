#include "app/shell/AboutDlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The program's icon when the application has one, else the style's
// information icon, so the dialog never shows an empty square.
QIcon ProgramIcon(const QWidget* dialog) {
  const QIcon icon = QApplication::windowIcon();
  if (!icon.isNull()) {
    return icon;
  }
  return dialog->style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, dialog);
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Tolvaneのﾊﾞｰｼﾞｮﾝ情報"));
  setObjectName(QStringLiteral("AboutDlg"));

  m_icon = new QLabel(this);
  m_icon->setObjectName(QStringLiteral("icon"));
  const int iconSize = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this);
  m_icon->setPixmap(ProgramIcon(this).pixmap(iconSize, iconSize));

  m_version = new QLabel(QStringLiteral("Vantrel Version 1.0 Beta7"), this);
  m_version->setObjectName(QStringLiteral("version"));

  m_ok = new QPushButton(QStringLiteral("OK"), this);
  m_ok->setObjectName(QStringLiteral("ok"));
  m_ok->setDefault(true);
  connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* textRow = new QHBoxLayout;
  textRow->addWidget(m_icon, 0, Qt::AlignTop);
  textRow->addSpacing(12);
  textRow->addWidget(m_version, 1, Qt::AlignVCenter);

  auto* buttonRow = new QHBoxLayout;
  buttonRow->addStretch(1);
  buttonRow->addWidget(m_ok);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(textRow);
  layout->addLayout(buttonRow);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}
