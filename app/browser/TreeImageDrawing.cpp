/*
 * Paints each tree picture by index onto a transparent square of kTreeImageSize pixels, with fixed
 * pixel coordinates and antialiasing off. An index out of range, or with no case, returns the
 * blank image. The closed and open folder share one drawing, and the open one gets a lighter flap
 * drawn over it. The two database-style group pictures share DrawDatabase and differ only in body
 * colour and overlay.
 */
#include "app/browser/TreeImageDrawing.h"

#include <QFont>
#include <QPainter>
#include <QPolygon>

#include "app/browser/TreeImages.h"

namespace {

// A cylinder made of a body rectangle plus top and bottom ellipses; the outline colour is fixed
// and only the fill varies.
void DrawDatabase(QPainter& p, const QColor& body) {
  p.setPen(QColor(40, 60, 110));
  p.setBrush(body);
  p.drawRect(2, 3, 9, 10);
  p.drawEllipse(2, 1, 9, 4);
  p.drawEllipse(2, 11, 9, 4);
}

}  // namespace

QImage DrawTreeImage(int index) {
  QImage image(kTreeImageSize, kTreeImageSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  if (index < 0 || index >= kTreeImageCount) return image;
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  switch (index) {
    case kImageDatabase:
      DrawDatabase(p, QColor(150, 180, 230));
      p.setPen(Qt::black);
      p.setBrush(Qt::white);
      // A white square with a cross drawn over the lower right of the cylinder.
      p.drawRect(9, 8, 6, 6);
      p.drawLine(9, 10, 15, 10);
      p.drawLine(12, 8, 12, 14);
      break;
    case kImageTable:
      p.setPen(QColor(60, 60, 60));
      p.setBrush(Qt::white);
      p.drawRect(1, 2, 13, 11);
      // The filled band at the top marks the header row; the lines below split the table into
      // three rows and three columns.
      p.fillRect(2, 3, 12, 3, QColor(90, 130, 200));
      for (int y : {6, 9}) p.drawLine(1, y, 14, y);
      for (int x : {5, 10}) p.drawLine(x, 2, x, 13);
      break;
    case kImageSqlFile:
      p.setPen(QColor(80, 80, 80));
      p.setBrush(Qt::white);
      p.drawRect(2, 1, 11, 14);
      p.setPen(QColor(200, 40, 40));
      p.setFont(QFont("Sans", 5, QFont::Bold));
      p.drawText(QRect(2, 4, 12, 8), Qt::AlignCenter, "SQL");
      break;
    case kImageFolder:
    case kImageFolderOpen:
      p.setPen(QColor(150, 110, 20));
      p.setBrush(QColor(240, 200, 80));
      p.drawRect(1, 4, 13, 9);
      p.drawRect(1, 2, 5, 2);
      if (index == kImageFolderOpen) {
        p.setBrush(QColor(250, 225, 130));
        // The open flap is drawn after the closed body, so it covers the body's lower part.
        p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 13), QPoint(1, 13)}));
      }
      break;
    case kImageProcedures:
      DrawDatabase(p, QColor(150, 200, 150));
      p.setPen(QColor(120, 0, 0));
      p.setFont(QFont("Sans", 7, QFont::Bold));
      p.drawText(QRect(7, 6, 9, 10), Qt::AlignCenter, "P");
      break;
    case kImageProcedure:
      p.setPen(QColor(120, 40, 0));
      p.setBrush(QColor(250, 170, 60));
      p.drawEllipse(1, 1, 13, 13);
      p.setFont(QFont("Sans", 7, QFont::Bold));
      p.drawText(QRect(1, 1, 14, 14), Qt::AlignCenter, "P");
      break;
    default:
      break;
  }
  // Painting is finished before the image is returned by value.
  p.end();
  return image;
}

