#pragma once

#include <QImage>

#include "platform/bitmap.h"

namespace gradbin::ui {

// The bitmap as a QImage of the same size, for showing on screen. 24- and
// 32-bit pictures copy whole rows; other formats go pixel by pixel.
QImage toQImage(const Bitmap& bitmap);

// A QImage that shows `bitmap` without copying it where the formats agree
// (24-bit pictures): it reads the bitmap's own rows, so it must not outlive
// the bitmap's buffer. Other formats are converted.
QImage viewOf(const Bitmap& bitmap);

// The same into `image`, reusing its memory when it already has the size and
// format the bitmap needs: fresh memory costs more than the copy itself.
void convertInto(const Bitmap& bitmap, QImage& image);

}  // namespace gradbin::ui
