#pragma once
// The painting of the object tree's pictures. The build runs it once (the
// tree-image painter) and the program shows the pixels it left, so that no
// font is loaded for the letters on them at start.

#include <QImage>

inline constexpr int kTreeImageSize = 16;

// The picture of an image index (kImage... in TreeImages.h), premultiplied
// ARGB; a transparent one for an index out of range. Needs a GUI application.
QImage DrawTreeImage(int index);
