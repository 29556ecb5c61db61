#include "app/browser/TreeImages.h"

#include <cstdint>

#include <QImage>
#include <QPixmap>

#include "app/browser/TreeImageDrawing.h"
#include "app/browser/TreeImagePixels.h"

QIcon TreeImage(int index) {
  if (index < 0 || index >= kTreeImageCount) return {};
  // The pixels were painted at build time (DrawTreeImage); QImage only reads them.
  const QImage image(reinterpret_cast<const uchar*>(kTreeImagePixels[index]), kTreeImageSize, kTreeImageSize,
                     kTreeImageSize * static_cast<int>(sizeof(std::uint32_t)), QImage::Format_ARGB32_Premultiplied);
  return QIcon(QPixmap::fromImage(image));
}
