#pragma once

#include <cstdint>

#include "image/pixel_grid.h"

namespace gradbin {

// Turns `width` records white (255, 255, 255) where R > threshold and black
// (0, 0, 0) elsewhere; only the red channel decides. With `levels`, also
// writes each record's level there as a byte.
void binarizeRow(PixelRec* row, int width, std::int32_t threshold, std::uint8_t* levels = nullptr) noexcept;

}  // namespace gradbin
