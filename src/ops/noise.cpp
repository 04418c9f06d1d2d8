#include "ops/noise.h"

#include <algorithm>
#include <cstddef>

namespace gradbin {

namespace {

// random(255): white is never drawn.
constexpr std::int32_t kNoiseLevels = 255;
constexpr int kPixelsPerDot = 15;
constexpr PackedColor kGreyStep = 0x010101;
// Dots are drawn in batches: the places of a whole batch are fetched into the
// cache together, instead of waiting for each scattered pixel in turn. They
// are still written in the order they were drawn.
constexpr std::int64_t kDotsPerBatch = 64;

struct Dot {
  std::int32_t x;
  std::int32_t y;
  PackedColor color;
};

}  // namespace

std::int64_t noiseDotCount(int width, int height) noexcept {
  return std::int64_t(height) * std::int64_t(width) / kPixelsPerDot;
}

void scatterNoise(Bitmap& work, int width, int height, Random& random) {
  const std::int64_t dots = noiseDotCount(width, height);
  const std::size_t bitsPerDot = static_cast<std::size_t>(bitsPerPixel(work.format()));
  Dot batch[kDotsPerBatch];
  for (std::int64_t first = 0; first < dots; first += kDotsPerBatch) {
    const int count = static_cast<int>(std::min(kDotsPerBatch, dots - first));
    for (int i = 0; i < count; ++i) {
      Dot& dot = batch[i];
      dot.color = PackedColor(random.random(kNoiseLevels)) * kGreyStep;
      dot.y = random.random(height);
      dot.x = random.random(width);
      if (dot.y < work.height()) __builtin_prefetch(work.row(dot.y) + std::size_t(dot.x) * bitsPerDot / 8, 1);
    }
    for (int i = 0; i < count; ++i) work.setPixel(batch[i].x, batch[i].y, batch[i].color);
  }
}

}  // namespace gradbin
