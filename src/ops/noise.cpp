#include "ops/noise.h"

namespace gradbin {

namespace {

// random(255): white is never drawn.
constexpr std::int32_t kNoiseLevels = 255;
constexpr int kPixelsPerDot = 15;
constexpr PackedColor kGreyStep = 0x010101;

}  // namespace

std::int64_t noiseDotCount(int width, int height) noexcept {
  return std::int64_t(height) * std::int64_t(width) / kPixelsPerDot;
}

void scatterNoise(Bitmap& work, int width, int height, Random& random) {
  const std::int64_t dots = noiseDotCount(width, height);
  for (std::int64_t dot = 0; dot < dots; ++dot) {
    const std::int32_t level = random.random(kNoiseLevels);
    const std::int32_t y = random.random(height);
    const std::int32_t x = random.random(width);
    work.setPixel(x, y, PackedColor(level) * kGreyStep);
  }
}

}  // namespace gradbin
