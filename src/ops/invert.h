#pragma once

#include <cstdint>

#include "image/pixel_grid.h"

namespace gradbin {

// Sets every channel c of the pixels [first, last) of a grid row to 255 - c.
void invertPixels(std::uint8_t* row, int first, int last) noexcept;

}  // namespace gradbin
