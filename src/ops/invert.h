#pragma once

#include "image/pixel_grid.h"

namespace gradbin {

// Sets every channel c of the records [first, last) of `row` to 255 - c.
// Channels outside 0..255 wrap around in 32 bits instead of overflowing.
void invertSpan(PixelRec* row, int first, int last) noexcept;

}  // namespace gradbin
