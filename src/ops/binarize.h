#pragma once

#include <cstdint>

#include "image/pixel_grid.h"

namespace gradbin {

// Turns the `width` pixels of a grid row white (255, 255, 255) where R >
// threshold and black (0, 0, 0) elsewhere; only the red channel decides.
void binarizeRow(std::uint8_t* row, int width, std::int32_t threshold) noexcept;

}  // namespace gradbin
