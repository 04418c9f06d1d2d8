#pragma once

#include <cstdint>

#include "image/pixel_grid.h"

namespace gradbin {

// Sets every channel c of the records [first, last) of `row` to 255 - c.
// Channels outside 0..255 wrap around in 32 bits instead of overflowing.
void invertSpan(PixelRec* row, int first, int last) noexcept;

// Sets every byte b of [first, last) to 255 - b: the same on levels kept as
// bytes, as in a 24-bit row.
void invertBytes(std::uint8_t* first, std::uint8_t* last) noexcept;

}  // namespace gradbin
