#pragma once

#include <cstdint>

#include "image/pixel_grid.h"
#include "platform/bitmap.h"

namespace gradbin {

// The 3x3 logical rule over the interior of the grid: a neighbour is set when
// its red level is not 0, and a pixel turns white (0xFFFFFF) when one of the
// pairs NW-SW, N-S, NE-SE, W-E, NW-SE, NE-SW has both members set, black
// otherwise. The grid is only read and the frame is left alone.

// The plain definition, pixel by pixel, written into `work` through the
// packed colour (nearest colour for formats that cannot hold black or white).
void plainLogical(const PixelGrid& grid, Bitmap& work);

// Row y (1 <= y <= height - 2) of the same: the interior pixels [1, width - 1)
// into `out`, in the grid's byte layout.
void logicalRow(const PixelGrid& grid, int y, std::uint8_t* out);

}  // namespace gradbin
