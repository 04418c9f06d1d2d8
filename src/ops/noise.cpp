#include "ops/noise.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "ops/commands.h"

namespace gradbin {

namespace {

// random(255): white is never drawn.
constexpr std::int32_t kNoiseLevels = 255;
constexpr int kPixelsPerDot = 15;
constexpr PackedColor kGreyStep = 0x010101;
// Dots are drawn a batch at a time, then written in the order they were
// drawn (so the last dot on a pixel wins), each scattered place fetched into
// the cache some dots ahead of its write instead of waited for. (Sharing the
// writes among threads by bands of rows was slower: each thread then reads
// every dot the drawing thread made.)
constexpr std::int64_t kDotsPerBatch = 4096;
constexpr int kPrefetchAhead = 32;

struct Dot {
  std::int32_t x;
  std::int32_t y;
  std::int32_t level;
};

// Writes straight into 24- or 32-bit rows: every channel takes the level.
template <int kBytesPerPixel>
struct WriteGreyBytes {
  Bitmap& work;
  void prefetch(const Dot& dot) const {
    __builtin_prefetch(work.row(dot.y) + std::size_t(dot.x) * kBytesPerPixel, 1);
  }
  void operator()(const Dot& dot) const {
    std::uint8_t* pixel = work.mutableRow(dot.y) + std::size_t(dot.x) * kBytesPerPixel;
    const auto level = static_cast<std::uint8_t>(dot.level);
    pixel[0] = pixel[1] = pixel[2] = level;
    if constexpr (kBytesPerPixel == 4) pixel[3] = 0;
  }
};

// Any other format stores the nearest colour it can hold.
struct WriteNearest {
  Bitmap& work;
  void prefetch(const Dot&) const {}
  void operator()(const Dot& dot) const { work.setPixel(dot.x, dot.y, PackedColor(dot.level) * kGreyStep); }
};

template <typename WriteDot>
void scatter(Bitmap& work, int width, int height, Random& random, WriteDot writeDot) {
  const std::int64_t dots = noiseDotCount(width, height);
  std::vector<Dot> batch(kDotsPerBatch);
  for (std::int64_t first = 0; first < dots; first += kDotsPerBatch) {
    const int count = static_cast<int>(std::min(kDotsPerBatch, dots - first));
    int kept = 0;
    for (int i = 0; i < count; ++i) {
      Dot dot;
      dot.level = random.random(kNoiseLevels);
      dot.y = random.random(height);
      dot.x = random.random(width);
      // The bitmap can be smaller than the picture's size: a dot off it is
      // dropped, as any write outside a bitmap is.
      if (dot.x < work.width() && dot.y < work.height()) batch[kept++] = dot;
    }
    for (int i = 0; i < kept; ++i) {
      if (i + kPrefetchAhead < kept) writeDot.prefetch(batch[i + kPrefetchAhead]);
      writeDot(batch[i]);
    }
  }
}

}  // namespace

std::int64_t noiseDotCount(int width, int height) noexcept {
  return std::int64_t(height) * std::int64_t(width) / kPixelsPerDot;
}

void Noise(WorkingImage& image, Random& random) {
  if (!image.isOpen()) return;
  scatterNoise(image.WorkImage, image.ImageWidth, image.ImageHeight, random);
  CopyImage(image, CopyDirection::ToDisplay);
  TransferGrid(image, GridDirection::Load);
}

void scatterNoise(Bitmap& work, int width, int height, Random& random) {
  work.markChanged();
  switch (work.format()) {
    case PixelFormat::Rgb24:
      return scatter(work, width, height, random, WriteGreyBytes<3>{work});
    case PixelFormat::Rgb32:
      return scatter(work, width, height, random, WriteGreyBytes<4>{work});
    default:
      return scatter(work, width, height, random, WriteNearest{work});
  }
}

}  // namespace gradbin
