#include "ops/mask_filter.h"

#include <algorithm>
#include <vector>

#include "image/rgb24_rows.h"
#include "ops/flat_rows.h"

namespace gradbin {

namespace {

// The mask rewritten to need fewer multiplications: with `base` the weight
// that occurs most often, s = base * (sum of all nine values) + the sum over
// the other positions of (weight - base) * value. All of it is unsigned, so
// products and sums wrap modulo 2^32 exactly as the signed 32-bit sum does,
// without undefined behaviour. The default mask needs two multiplications
// instead of nine.
struct SplitMask {
  std::uint32_t base = 0;
  int termCount = 0;
  int position[9] = {};  // 0..8: NW, N, NE, W, pixel, E, SW, S, SE
  std::uint32_t weight[9] = {};
};

SplitMask splitMask(const MaskWeights& mask) {
  SplitMask split;
  int bestCount = 0;
  for (const std::int32_t candidate : mask) {
    const auto count = std::count(mask.begin(), mask.end(), candidate);
    if (count > bestCount) {
      bestCount = static_cast<int>(count);
      split.base = static_cast<std::uint32_t>(candidate);
    }
  }
  for (int k = 0; k < 9; ++k) {
    const std::uint32_t rest = static_cast<std::uint32_t>(mask[k]) - split.base;
    if (rest == 0) continue;
    split.position[split.termCount] = k;
    split.weight[split.termCount] = rest;
    ++split.termCount;
  }
  return split;
}

// One row with `kTerms` weighted positions besides the base term (which
// `kWithBase` leaves out when the base weight is 0). `rows` holds the rows
// above, at and below as flat channel arrays of `count` = 3 * width values;
// the levels come out in the grid's channel order for the interior columns.
template <int kTerms, bool kWithBase>
[[gnu::always_inline]] inline void filterRowOf(const std::int32_t* const rows[3], int count,
                                               const SplitMask& mask, UnsignedDivisor divisor,
                                               std::uint8_t* __restrict levels) {
  const std::int32_t* __restrict up = rows[0];
  const std::int32_t* __restrict mid = rows[1];
  const std::int32_t* __restrict down = rows[2];
  const std::int32_t* term[kTerms > 0 ? kTerms : 1];
  std::uint32_t weight[kTerms > 0 ? kTerms : 1];
  for (int e = 0; e < kTerms; ++e) {
    term[e] = rows[mask.position[e] / 3] + (mask.position[e] % 3 - 1) * kChannels;
    weight[e] = mask.weight[e];
  }
  const std::uint32_t base = mask.base;
  const std::uint64_t multiplier = divisor.multiplier;
  const int shift = divisor.shift;
  constexpr int kLeft = -kChannels, kRight = kChannels;
  for (int x = kChannels; x < count - kChannels; ++x) {
    std::uint32_t s = 0;
    if constexpr (kWithBase) {
      const std::uint32_t all =
          std::uint32_t(up[x + kLeft]) + std::uint32_t(up[x]) + std::uint32_t(up[x + kRight]) +
          std::uint32_t(mid[x + kLeft]) + std::uint32_t(mid[x]) + std::uint32_t(mid[x + kRight]) +
          std::uint32_t(down[x + kLeft]) + std::uint32_t(down[x]) + std::uint32_t(down[x + kRight]);
      s = base * all;
    }
    for (int e = 0; e < kTerms; ++e) s += weight[e] * std::uint32_t(term[e][x]);
    const std::uint32_t positive = static_cast<std::int32_t>(s) < 0 ? 0u : s;
    levels[x] = static_cast<std::uint8_t>((positive * multiplier) >> shift);
  }
}

template <int kTerms>
[[gnu::always_inline]] inline void filterRowWith(const std::int32_t* const rows[3], int count,
                                                 const SplitMask& mask, UnsignedDivisor divisor,
                                                 std::uint8_t* levels) {
  if (mask.base != 0) {
    filterRowOf<kTerms, true>(rows, count, mask, divisor, levels);
  } else {
    filterRowOf<kTerms, false>(rows, count, mask, divisor, levels);
  }
}

[[gnu::target_clones("avx2", "default")]] void filterRow(const std::int32_t* const rows[3], int count,
                                                         const SplitMask& mask, UnsignedDivisor divisor,
                                                         std::uint8_t* levels) {
  switch (mask.termCount) {
    case 0:
      return filterRowWith<0>(rows, count, mask, divisor, levels);
    case 1:
      return filterRowWith<1>(rows, count, mask, divisor, levels);
    case 2:
      return filterRowWith<2>(rows, count, mask, divisor, levels);
    case 3:
      return filterRowWith<3>(rows, count, mask, divisor, levels);
    case 4:
      return filterRowWith<4>(rows, count, mask, divisor, levels);
    case 5:
      return filterRowWith<5>(rows, count, mask, divisor, levels);
    case 6:
      return filterRowWith<6>(rows, count, mask, divisor, levels);
    case 7:
      return filterRowWith<7>(rows, count, mask, divisor, levels);
    default:
      return filterRowWith<8>(rows, count, mask, divisor, levels);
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

void plainMask(const PixelGrid& grid, Bitmap& work, const MaskWeights& mask) {
  const std::int32_t n = maskDivisor(mask);
  const auto level = [&](int i, int j, std::int32_t PixelRec::*channel) {
    std::uint32_t s = 0;  // wraps as signed 32-bit arithmetic does, without undefined behaviour
    for (int k = 0; k < 9; ++k) {
      s += std::uint32_t(mask[k]) * std::uint32_t(PixelRec(grid[i - 1 + k / 3][j - 1 + k % 3]).*channel);
    }
    const std::int32_t sum = std::max(static_cast<std::int32_t>(s), 0);
    return (sum / n) & 0xFF;
  };
  for (int i = 1; i < grid.height() - 1; ++i) {
    for (int j = 1; j < grid.width() - 1; ++j) {
      work.setPixel(
          j, i, packColor(level(i, j, &PixelRec::R), level(i, j, &PixelRec::G), level(i, j, &PixelRec::B)));
    }
  }
}

// Gives the same result as plainMask.
void applyMaskFilter(const PixelGrid& grid, Bitmap& work, const MaskWeights& mask, const RowDoneFn& rowDone,
                     InteriorRows rows) {
  const int width = grid.width();
  const int height = grid.height();
  const auto done = [&rowDone](int row) {
    if (rowDone) rowDone(row);
  };
  if (width <= 2 || height <= 2) {
    for (int y = 0; y < height; ++y) done(y);
    return;
  }

  const SplitMask split = splitMask(mask);
  const UnsignedDivisor divisor(static_cast<std::uint32_t>(maskDivisor(mask)));
  const int count = kChannels * width;
  // The room after the end is for the row writer's 16-byte reads.
  std::vector<std::uint8_t> levels(static_cast<std::size_t>(count) + 16);

  const int first = rows.firstIn(height);
  const int last = rows.lastIn(height);
  if (first >= last) return;
  for (int i = first; i < last; ++i) {
    const std::int32_t* const around[3] = {channels(grid[i - 1]), channels(grid[i]), channels(grid[i + 1])};
    filterRow(around, count, split, divisor, levels.data());
    writeRow(work, i, levels.data(), width);
    // Later rows read grid rows i and below only.
    done(i - 1);
  }
  done(last - 1);
  done(last);
}

}  // namespace gradbin
