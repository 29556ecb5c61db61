// The object tree's pictures come from pixels painted at build time; they
// must be what the drawing code paints now (a stale or broken generation
// step shows wrong pictures without any other sign).

#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "app/browser/TreeImageDrawing.h"
#include "app/browser/TreeImages.h"
#include "tests/support/QtTestApp.h"

namespace {

TEST(TreeImagesTest, EveryPictureIsTheDrawingPaintedAtBuildTime) {
  vantrel::test::QtTestApp::Create();
  for (int index = 0; index < kTreeImageCount; ++index) {
    SCOPED_TRACE(index);
    const QIcon icon = TreeImage(index);
    ASSERT_FALSE(icon.isNull());
    const QImage shown =
        icon.pixmap(QSize(kTreeImageSize, kTreeImageSize)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage drawn = DrawTreeImage(index);
    ASSERT_EQ(shown.size(), drawn.size());
    EXPECT_TRUE(shown == drawn);
    // A picture, not an empty square.
    int opaque = 0;
    for (int y = 0; y < drawn.height(); ++y) {
      for (int x = 0; x < drawn.width(); ++x) opaque += qAlpha(drawn.pixel(x, y)) == 255 ? 1 : 0;
    }
    EXPECT_GT(opaque, 20);
  }
  for (int outside : {-1, kTreeImageCount}) EXPECT_TRUE(TreeImage(outside).isNull());
}

}  // namespace
