#include "ops/median_filter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ops/flat_rows.h"

namespace gradbin {

// Of the nine values around a pixel only the left one changes while its row
// is filtered (it has just been filtered itself); the other eight are fixed
// before the row starts. The fifth smallest of nine where eight are fixed is
// the moving value clamped between the fourth and fifth smallest of those
// eight. So each row takes two steps: the bounds of every pixel at once, in
// vector code, then a short running clamp from left to right.

namespace {

struct Sorted3 {
  std::int32_t low, middle, high;
};

inline Sorted3 sort3(std::int32_t a, std::int32_t b, std::int32_t c) {
  const std::int32_t low = std::min(a, c), high = std::max(a, c);
  const std::int32_t lowerOfTop = std::min(high, b);
  return {std::min(low, lowerOfTop), std::max(low, lowerOfTop), std::max(high, b)};
}

inline std::int32_t clampTo(std::int32_t v, std::int32_t low, std::int32_t high) {
  return std::max(low, std::min(v, high));
}

inline std::int32_t median3(std::int32_t a, std::int32_t b, std::int32_t c) {
  return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// For every interior channel value x of the middle row: the fourth (`lower`)
// and fifth (`upper`) smallest of its neighbourhood without the left value of
// the middle row. With the three columns sorted, the median of nine is the
// median of (largest column minimum, median of column medians, smallest
// column maximum); the bounds are that median with the missing value taken as
// -infinity and as +infinity.
[[gnu::target_clones("avx2", "default")]] void boundsRow(const std::int32_t* __restrict up,
                                                         const std::int32_t* __restrict mid,
                                                         const std::int32_t* __restrict down, int count,
                                                         std::int32_t* __restrict lower,
                                                         std::int32_t* __restrict upper) {
  for (int x = kChannels; x < count - kChannels; ++x) {
    const std::int32_t leftLow = std::min(up[x - kChannels], down[x - kChannels]);
    const std::int32_t leftHigh = std::max(up[x - kChannels], down[x - kChannels]);
    const Sorted3 centre = sort3(up[x], mid[x], down[x]);
    const Sorted3 right = sort3(up[x + kChannels], mid[x + kChannels], down[x + kChannels]);
    const std::int32_t largestLow = std::max(centre.low, right.low);
    const std::int32_t smallestHigh = std::min(centre.high, right.high);
    const std::int32_t middleLow = std::min(centre.middle, right.middle);
    const std::int32_t middleHigh = std::max(centre.middle, right.middle);
    lower[x] = median3(largestLow, clampTo(leftLow, middleLow, middleHigh), std::min(leftHigh, smallestHigh));
    upper[x] = median3(std::max(leftLow, largestLow), clampTo(leftHigh, middleLow, middleHigh), smallestHigh);
  }
}

// Left to right: each value becomes its filtered left neighbour clamped to its
// bounds. The three channels form three independent chains.
// The channels of a pixel move together in one vector (the fourth lane is the
// next pixel's red level and is not used), which halves the chain's latency
// against three scalar chains.
using Lanes = std::int32_t __attribute__((vector_size(16)));

inline Lanes loadLanes(const std::int32_t* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

[[gnu::target_clones("avx2", "default")]] void settleRow(std::int32_t* __restrict mid,
                                                         const std::int32_t* __restrict lower,
                                                         const std::int32_t* __restrict upper, int width) {
  // Each 16-byte store also writes the next pixel's red level, which that
  // pixel's own store then overwrites (its old value has served the bounds
  // already); the last interior pixel goes alone so that the frame stays.
  Lanes v = loadLanes(mid);
  int x = kChannels;
  for (; x < kChannels * (width - 2); x += kChannels) {
    const Lanes low = loadLanes(lower + x), high = loadLanes(upper + x);
    v = v < low ? low : v;
    v = v > high ? high : v;
    std::memcpy(mid + x, &v, sizeof v);
  }
  for (const int end = x + kChannels; x < end; ++x) {
    mid[x] = std::min(std::max(mid[x - kChannels], lower[x]), upper[x]);
  }
}

}  // namespace

void applyMedianFilter(PixelGrid& grid, const ProgressFn& progress, const RowDoneFn& rowDone) {
  const int width = grid.width();
  const int height = grid.height();
  const auto done = [&rowDone](int row) {
    if (rowDone) rowDone(row);
  };
  if (width <= 2 || height <= 2) {
    for (int y = 0; y < height; ++y) done(y);
    return;
  }

  const int count = kChannels * width;
  std::vector<std::int32_t> bounds(2 * static_cast<std::size_t>(count));
  std::int32_t* lower = bounds.data();
  std::int32_t* upper = lower + count;

  for (int i = 1; i < height - 1; ++i) {
    std::int32_t* mid = channels(grid[i]);
    boundsRow(channels(grid[i - 1]), mid, channels(grid[i + 1]), count, lower, upper);
    settleRow(mid, lower, upper, width);
    if (progress) progress(interiorProgress(i, width - 2, width, height));
    if (i == 1) done(0);
    done(i);
  }
  done(height - 1);
}

}  // namespace gradbin
