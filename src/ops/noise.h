#pragma once

#include <cstdint>

#include "platform/bitmap.h"
#include "platform/random.h"

namespace gradbin {

// The number of dots on a width x height picture: one per 15 pixels, rounded down.
std::int64_t noiseDotCount(int width, int height) noexcept;

// Draws noiseDotCount(width, height) grey dots of levels 0..254 at random
// places of `work`. Each dot draws its level, then its row, then its column
// from `random`. A dot may land on an earlier one.
void scatterNoise(Bitmap& work, int width, int height, Random& random);

}  // namespace gradbin
