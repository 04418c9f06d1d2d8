#include "ops/mask_filter.h"

#include <vector>

#include "ops/flat_rows.h"
#include "ops/rgb24_rows.h"

namespace gradbin {

namespace {

// The weights as unsigned numbers: products and sums then wrap modulo 2^32,
// which is signed 32-bit wrap-around without undefined behaviour.
struct UnsignedMask {
  std::uint32_t w[9];
};

// The output levels of one row, in the grid's channel order (R, G, B per
// pixel), for the interior columns. `up`, `mid` and `down` are the rows as
// flat channel arrays of `count` = 3 * width values.
[[gnu::target_clones("avx2", "default")]] void filterRow(const std::int32_t* __restrict up,
                                                         const std::int32_t* __restrict mid,
                                                         const std::int32_t* __restrict down, int count,
                                                         UnsignedMask mask, UnsignedDivisor divisor,
                                                         std::uint8_t* __restrict levels) {
  const std::uint32_t w0 = mask.w[0], w1 = mask.w[1], w2 = mask.w[2], w3 = mask.w[3], w4 = mask.w[4],
                      w5 = mask.w[5], w6 = mask.w[6], w7 = mask.w[7], w8 = mask.w[8];
  const std::uint64_t multiplier = divisor.multiplier;
  const int shift = divisor.shift;
  constexpr int kLeft = -kChannels, kRight = kChannels;
  for (int x = kChannels; x < count - kChannels; ++x) {
    const std::uint32_t s = w0 * std::uint32_t(up[x + kLeft]) + w1 * std::uint32_t(up[x]) +
                            w2 * std::uint32_t(up[x + kRight]) + w3 * std::uint32_t(mid[x + kLeft]) +
                            w4 * std::uint32_t(mid[x]) + w5 * std::uint32_t(mid[x + kRight]) +
                            w6 * std::uint32_t(down[x + kLeft]) + w7 * std::uint32_t(down[x]) +
                            w8 * std::uint32_t(down[x + kRight]);
    const std::uint32_t positive = static_cast<std::int32_t>(s) < 0 ? 0u : s;
    levels[x] = static_cast<std::uint8_t>((positive * multiplier) >> shift);
  }
}

// Writes the interior columns of row y from levels in R, G, B order.
void writeRow(Bitmap& work, int y, const std::uint8_t* __restrict levels, int width) {
  switch (work.format()) {
    case PixelFormat::Rgb24: {
      writeRgbToBgr24(work.mutableRow(y), levels, 1, width - 1);
      return;
    }
    case PixelFormat::Rgb32: {
      std::uint8_t* __restrict out = work.mutableRow(y);
      for (int x = 1; x < width - 1; ++x) {
        out[4 * x] = levels[3 * x + 2];
        out[4 * x + 1] = levels[3 * x + 1];
        out[4 * x + 2] = levels[3 * x];
        out[4 * x + 3] = 0;
      }
      return;
    }
    default:
      for (int x = 1; x < width - 1; ++x) {
        work.setPixel(x, y, packColor(levels[3 * x], levels[3 * x + 1], levels[3 * x + 2]));
      }
      return;
  }
}

}  // namespace

std::int32_t maskDivisor(const MaskWeights& mask) noexcept {
  std::uint32_t sum = 0;
  for (const std::int32_t weight : mask) sum += static_cast<std::uint32_t>(weight);
  const auto n = static_cast<std::int32_t>(sum);
  return n < 1 ? 1 : n;
}

UnsignedDivisor::UnsignedDivisor(std::uint32_t divisor) noexcept {
  // With l = ceil(log2(divisor)), shift = 31 + l and multiplier =
  // ceil(2^shift / divisor), the rounding error multiplier * divisor - 2^shift
  // is below divisor <= 2^l = 2^(shift - 31), which keeps the quotient exact
  // for every 31-bit dividend; the multiplier stays below 2^32.
  int log2Ceiling = 0;
  while ((std::uint64_t{1} << log2Ceiling) < divisor) ++log2Ceiling;
  shift = 31 + log2Ceiling;
  multiplier = ((std::uint64_t{1} << shift) + divisor - 1) / divisor;
}

void applyMaskFilter(const PixelGrid& grid, Bitmap& work, const MaskWeights& mask, const ProgressFn& progress,
                     const RowDoneFn& rowDone) {
  const int width = grid.width();
  const int height = grid.height();
  const auto done = [&rowDone](int row) {
    if (rowDone) rowDone(row);
  };
  if (width <= 2 || height <= 2) {
    for (int y = 0; y < height; ++y) done(y);
    return;
  }

  UnsignedMask weights{};
  for (int k = 0; k < 9; ++k) weights.w[k] = static_cast<std::uint32_t>(mask[k]);
  const UnsignedDivisor divisor(static_cast<std::uint32_t>(maskDivisor(mask)));
  const int count = kChannels * width;
  // The room after the end is for the row writer's 16-byte reads.
  std::vector<std::uint8_t> levels(static_cast<std::size_t>(count) + 16);

  for (int i = 1; i < height - 1; ++i) {
    filterRow(channels(grid[i - 1]), channels(grid[i]), channels(grid[i + 1]), count, weights, divisor,
              levels.data());
    writeRow(work, i, levels.data(), width);
    if (progress) progress(interiorProgress(i, width - 2, width, height));
    // Later rows read grid rows i and below only.
    done(i - 1);
  }
  done(height - 2);
  done(height - 1);
}

}  // namespace gradbin
