#pragma once

#include <cstdint>

#include "image/pixel_grid.h"
#include "ops/commands.h"

namespace gradbin {

// How often each red level occurs in the first `height` rows of `width`
// pixels.
Histogram countRedLevels(const PixelGrid& grid, int width, int height) noexcept;

// The first level at which the cumulative entropy of `counts` (over `pixels`
// pixels) reaches half of the total: 255 when the total is zero (one level only,
// or no pixels).
int entropyMedianThreshold(const Histogram& counts, std::int64_t pixels) noexcept;

}  // namespace gradbin
