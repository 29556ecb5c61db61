// vantrel-icon: paints the program's icon at the given sizes into
// <folder>/<size>x<size>/apps/vantrel.png (the hicolor theme's layout). The
// drawing is plain shapes, so it needs no display and no fonts.
//
//   vantrel-icon FOLDER SIZE...

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QString>

namespace {

// A database drum on a blue tile, with an amber prompt: a tool that talks to
// databases. Drawn on a 256-unit canvas and scaled to the size.
QImage PaintIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 256.0, size / 256.0);

  QLinearGradient tile(0, 0, 0, 256);
  tile.setColorAt(0, QColor(0x2f, 0x86, 0xc8));
  tile.setColorAt(1, QColor(0x1a, 0x4f, 0x86));
  painter.setPen(Qt::NoPen);
  painter.setBrush(tile);
  painter.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);

  // The drum: a body with two bands, its top an ellipse.
  const QColor drum(0xf4, 0xf7, 0xfb);
  const QColor band(0x1a, 0x4f, 0x86);
  const qreal left = 52, right = 204, top = 52, bottom = 196, rim = 22;
  QPainterPath body;
  body.moveTo(left, top + rim);
  body.lineTo(left, bottom - rim);
  body.arcTo(QRectF(left, bottom - 2 * rim, right - left, 2 * rim), 180, 180);
  body.lineTo(right, top + rim);
  body.closeSubpath();
  painter.setBrush(drum);
  painter.drawPath(body);
  painter.setPen(QPen(band, 8));
  painter.setBrush(Qt::NoBrush);
  for (const qreal y : {top + 48.0, top + 96.0}) {
    painter.drawArc(QRectF(left, y, right - left, 2 * rim), 180 * 16, 180 * 16);
  }
  painter.setPen(QPen(band, 6));
  painter.setBrush(QColor(0xd9, 0xe6, 0xf2));
  painter.drawEllipse(QRectF(left, top, right - left, 2 * rim));

  // The prompt in the lower right corner.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xf5, 0xa6, 0x23));
  painter.drawEllipse(QRectF(150, 150, 92, 92));
  QPen chevron(QColor(0xff, 0xff, 0xff), 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(chevron);
  painter.drawPolyline(QPolygonF({QPointF(176, 174), QPointF(198, 196), QPointF(176, 218)}));
  painter.drawLine(QPointF(204, 218), QPointF(222, 218));
  painter.end();
  return image;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: vantrel-icon FOLDER SIZE...\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size <= 0 || size > 1024) {
      std::fprintf(stderr, "vantrel-icon: bad size %s\n", argv[i]);
      return 2;
    }
    const QString sizeFolder = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
    if (!QDir().mkpath(sizeFolder) || !PaintIcon(size).save(sizeFolder + QStringLiteral("/vantrel.png"), "PNG")) {
      std::fprintf(stderr, "vantrel-icon: cannot write %s\n", qPrintable(sizeFolder));
      return 1;
    }
  }
  return 0;
}
