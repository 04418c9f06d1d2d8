#pragma once

#include <cstdint>

#include "image/pixel_grid.h"

namespace gradbin {

// The grey level of a colour: the truncation toward zero of the exact value of
// 0.299*R + 0.567*G + 0.114*B, each weight being the double nearest to its
// decimal (they add up to 0.98). Exact for every 32-bit input.
std::int32_t greyLevel(std::int32_t r, std::int32_t g, std::int32_t b) noexcept;

// The plain definition: every record of the grid becomes (v, v, v) with
// v = greyLevel(R, G, B), one pixel at a time.
void plainGrey(PixelGrid& grid);

// Sets every pixel of a grid row of `width` pixels to its grey level in all
// three channels.
void greyRow(std::uint8_t* row, int width) noexcept;

}  // namespace gradbin
