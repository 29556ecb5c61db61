#include "app/shell/AboutDlg.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionTitleBar>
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

// The narrowest window whose title bar shows caption whole. Window managers
// draw titles in their own font, commonly bold and larger than the
// application's, and with their own buttons; so the caption is measured
// bold and a quarter larger, beside what the style's title bar takes for the
// icon, every button and the margins.
int CaptionFitWidth(const QWidget* dialog, const QString& caption) {
  QFont font = dialog->font();
  font.setBold(true);
  if (font.pointSizeF() > 0) {
    font.setPointSizeF(font.pointSizeF() * 1.25);
  } else {
    font.setPixelSize(font.pixelSize() * 5 / 4);
  }
  const QFontMetrics metrics(font);
  QStyleOptionTitleBar option;
  option.initFrom(dialog);
  option.text = caption;
  option.fontMetrics = metrics;
  option.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                         Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint;
  option.titleBarState = Qt::WindowActive;
  option.icon = dialog->windowIcon();
  constexpr int kProbeWidth = 2000;
  option.rect = QRect(0, 0, kProbeWidth, metrics.height() + 8);
  const QRect label = dialog->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel, dialog);
  // A little air, as title bars centre or pad their text.
  constexpr int kSlack = 16;
  return metrics.horizontalAdvance(caption) + (kProbeWidth - label.width()) + kSlack;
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
  // The size follows the contents, which are narrower than the caption.
  const QMargins margins = layout->contentsMargins();
  layout->addStrut(CaptionFitWidth(this, windowTitle()) - margins.left() - margins.right());
}
