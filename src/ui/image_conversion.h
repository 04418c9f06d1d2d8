#pragma once

#include <QImage>

#include "platform/bitmap.h"

namespace gradbin::ui {

// The bitmap as a QImage of the same size, for showing on screen. 24- and
// 32-bit pictures copy whole rows; other formats go pixel by pixel.
QImage toQImage(const Bitmap& bitmap);

}  // namespace gradbin::ui
