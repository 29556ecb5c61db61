/*
 * Draws each tab's label in an inset of the tab, black when selected, capped in length and elided
 * to fit.
 */
#include "controls/WndTabCtrl.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTabBar>

CWndTabCtrl::CWndTabCtrl(QWidget* parent, unsigned style) : CHwndTabCtrl(parent, style) {}

CWndTabCtrl::~CWndTabCtrl() = default;

void CWndTabCtrl::OnMouseHover(const QPoint& /*point*/) {}

QString CWndTabCtrl::DrawLabel(QPainter& painter, int index, const QRect& itemRect, bool selected) {
  QRect text(QPoint(itemRect.left() + 4, itemRect.top() + 2), QPoint(itemRect.right() - 2, itemRect.bottom() - 2));
  if (selected) text.adjust(0, 1, 0, -3);
  painter.setPen(selected ? QColor(Qt::black) : QColor::fromRgb(kInactiveTextRgb));
  // The text is first capped at kLabelBufferSize - 1 characters, then elided to the inset's width.
  const QString whole = TabBar()->tabText(index).left(kLabelBufferSize - 1);
  const QString label = QFontMetrics(painter.font()).elidedText(whole, Qt::ElideRight, text.width());
  // TextDontClip leaves glyphs uncut at the rectangle's edge.
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, label);
  return label;
}
