#pragma once
// The object tree's pictures as the build painted them: premultiplied ARGB,
// row by row. The definition is generated (painter/TreeImagePainter.cpp).

#include <cstdint>

#include "app/browser/TreeImageDrawing.h"
#include "app/browser/TreeImages.h"

extern const std::uint32_t kTreeImagePixels[kTreeImageCount][kTreeImageSize * kTreeImageSize];
