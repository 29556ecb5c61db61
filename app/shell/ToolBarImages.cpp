/*
 * Builds each tool bar icon by painting shapes into transparent pixmaps of 16 and 32 pixels, with
 * one drawing per command id chosen in Draw. Every drawing uses a 16 x 16 coordinate frame, and
 * ToolBarImage scales the painter by 2 for the larger pixmap, so one drawing serves both sizes.
 * Coordinates ending in .5 put 1-pixel pens in the middle of a pixel, which keeps their lines
 * sharp under antialiasing.
 */
#include "app/shell/ToolBarImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include "app/shell/CommandIds.h"

namespace {

// Outline colour shared by the paper, window and printer shapes.
const QColor kOutline(60, 60, 60);

// A sheet of paper with its top right corner folded.
void DrawPage(QPainter& p, const QRectF& r) {
  // The outline cuts 4 px off the top right corner, and the polyline then draws the fold's crease.
  const qreal fold = 4;
  p.setPen(QPen(kOutline, 1));
  p.setBrush(Qt::white);
  p.drawPolygon(QPolygonF({r.topLeft(), QPointF(r.right() - fold, r.top()), QPointF(r.right(), r.top() + fold),
                           r.bottomRight(), r.bottomLeft()}));
  p.drawPolyline(QPolygonF({QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold),
                            QPointF(r.right(), r.top() + fold)}));
}

// A blue square body with a white strip at the top and a grey one at the bottom.
void DrawFloppy(QPainter& p) {
  p.setPen(QPen(QColor(30, 50, 110), 1));
  p.setBrush(QColor(70, 110, 200));
  p.drawRect(QRectF(1.5, 1.5, 13, 13));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(3.5, 1.5, 9, 5));
  p.setBrush(QColor(200, 200, 200));
  p.drawRect(QRectF(4.5, 9.5, 7, 5));
}

// Two halves of a plug, `gap` pixels apart.
void DrawPlug(QPainter& p, const QColor& colour, qreal gap) {
  p.setPen(QPen(colour.darker(160), 1));
  p.setBrush(colour);
  // Each half loses gap / 2 of width on its inner side: with gap 0 the halves run 2.5..7.5 and
  // 8.5..13.5 and the prongs bridge only their 1 px gap; with gap 4 they end at 5.5 and start at
  // 10.5, and the prongs stretch 5 px across.
  const qreal half = gap / 2;
  p.drawRect(QRectF(2.5, 5.5, 5 - half, 5));
  p.drawRect(QRectF(8.5 + half, 5.5, 5 - half, 5));
  // Wire stubs leave both outer edges at y = 8.
  p.setPen(QPen(colour.darker(160), 2));
  p.drawLine(QPointF(0, 8), QPointF(2.5, 8));
  p.drawLine(QPointF(13.5, 8), QPointF(16, 8));
  p.drawLine(QPointF(7.5 - half, 6.5), QPointF(8.5 + half, 6.5));
  p.drawLine(QPointF(7.5 - half, 9.5), QPointF(8.5 + half, 9.5));
}

void DrawScissors(QPainter& p) {
  p.setPen(QPen(QColor(90, 90, 90), 1.5));
  p.drawLine(QPointF(4, 1), QPointF(10.5, 11));
  p.drawLine(QPointF(12, 1), QPointF(5.5, 11));
  p.setPen(QPen(QColor(200, 40, 40), 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(4.5, 12.5), 2.5, 2.5);
  p.drawEllipse(QPointF(11.5, 12.5), 2.5, 2.5);
}

void DrawClipboard(QPainter& p) {
  p.setPen(QPen(QColor(110, 70, 20), 1));
  p.setBrush(QColor(190, 140, 70));
  p.drawRect(QRectF(2.5, 2.5, 11, 13));
  p.setPen(QPen(kOutline, 1));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(4.5, 5.5, 7, 8));
  p.setBrush(QColor(150, 150, 150));
  p.drawRect(QRectF(5.5, 1.5, 5, 3));
}

void DrawRefresh(QPainter& p) {
  const QColor green(40, 140, 60);
  p.setPen(QPen(green, 2, Qt::SolidLine, Qt::FlatCap));
  p.setBrush(Qt::NoBrush);
  // Qt takes arc angles in sixteenths of a degree: the arc starts at 100 degrees and turns 290
  // counter-clockwise, which leaves a gap near the top where the arrowhead sits.
  p.drawArc(QRectF(2.5, 2.5, 11, 11), 100 * 16, 290 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(green);
  p.drawPolygon(QPolygonF({QPointF(6, 0), QPointF(10.5, 3), QPointF(6, 6.5)}));
}

void DrawNewWindow(QPainter& p) {
  p.setPen(QPen(kOutline, 1));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(1.5, 2.5, 12, 10));
  p.setBrush(QColor(70, 110, 200));
  p.drawRect(QRectF(1.5, 2.5, 12, 3));
  p.setPen(QPen(QColor(40, 140, 60), 2));
  p.drawLine(QPointF(12, 9), QPointF(12, 16));
  p.drawLine(QPointF(8.5, 12.5), QPointF(15.5, 12.5));
}

void DrawPrinter(QPainter& p) {
  p.setPen(QPen(kOutline, 1));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(4.5, 1.5, 7, 5));
  p.setBrush(QColor(160, 160, 160));
  p.drawRect(QRectF(1.5, 6.5, 13, 6));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(4.5, 10.5, 7, 4));
}

void DrawAbout(QPainter& p) {
  p.setPen(QPen(QColor(30, 60, 140), 1));
  p.setBrush(QColor(60, 110, 210));
  p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  // The white bar and the dot above it form an "i" on the circle.
  p.drawRect(QRectF(7, 7, 2, 5));
  p.drawEllipse(QRectF(7, 3.5, 2, 2));
}

// Draws the picture in a 16 x 16 frame; false when the command has none.
bool Draw(QPainter& p, int commandId) {
  // Commands without a case get no picture, so ToolBarImage gives them a null icon.
  switch (commandId) {
    case ID_SQL_NEW:
      DrawPage(p, QRectF(2.5, 0.5, 11, 15));
      return true;
    case ID_SQL_SAVE:
      DrawFloppy(p);
      return true;
    case ID_SQL_SAVE_AS:
      DrawFloppy(p);
      p.setPen(QPen(QColor(120, 70, 0), 1));
      p.setBrush(QColor(250, 200, 60));
      // A pencil slanting over the floppy's lower right corner.
      p.drawPolygon(QPolygonF({QPointF(9, 15), QPointF(10, 12), QPointF(15, 7), QPointF(16, 8), QPointF(11, 13)}));
      return true;
    case ID_FILE_CONNECT:
      DrawPlug(p, QColor(60, 170, 80), 0);
      return true;
    case ID_FILE_DISCONNECT:
      DrawPlug(p, QColor(210, 70, 60), 4);
      return true;
    case ID_EDIT_CUT:
      DrawScissors(p);
      return true;
    case ID_EDIT_COPY:
      // The second page is drawn 4 px right and down, over the first.
      DrawPage(p, QRectF(1.5, 0.5, 9, 11));
      DrawPage(p, QRectF(5.5, 4.5, 9, 11));
      return true;
    case ID_EDIT_PASTE:
      DrawClipboard(p);
      return true;
    case ID_VIEW_REFRESH_ALL:
      DrawRefresh(p);
      return true;
    case ID_SQL_EXECUTE:
      p.setPen(QPen(QColor(20, 110, 40), 1));
      p.setBrush(QColor(50, 170, 70));
      p.drawPolygon(QPolygonF({QPointF(3.5, 1.5), QPointF(14, 8), QPointF(3.5, 14.5)}));
      return true;
    case ID_SQL_STOP:
      p.setPen(QPen(QColor(140, 20, 20), 1));
      p.setBrush(QColor(210, 50, 50));
      p.drawRect(QRectF(2.5, 2.5, 11, 11));
      return true;
    case ID_APP_NEW_INSTANCE:
      DrawNewWindow(p);
      return true;
    case ID_FILE_PRINT:
      DrawPrinter(p);
      return true;
    case ID_APP_ABOUT:
      DrawAbout(p);
      return true;
    default:
      return false;
  }
}

}  // namespace

QIcon ToolBarImage(int commandId) {
  QIcon icon;
  for (int scale : {1, 2}) {
    QPixmap pixmap(16 * scale, 16 * scale);
    // A new QPixmap's content is undefined, so it is cleared to transparent first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Scaling lets the same 16 x 16 drawing fill the 32 x 32 pixmap.
    painter.scale(scale, scale);
    // An unknown command leaves on the first pass, before any pixmap is added.
    if (!Draw(painter, commandId)) return {};
    // Painting is ended before the pixmap is handed to the icon.
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}
