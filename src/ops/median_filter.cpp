#include "ops/median_filter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "image/rgb24_rows.h"
#include "ops/flat_rows.h"

namespace gradbin {

// Of the nine values around a pixel only the left one changes while its row
// is filtered (it has just been filtered itself); the other eight are fixed
// before the row starts. The fifth smallest of nine where eight are fixed is
// the moving value clamped between the fourth and fifth smallest of those
// eight. So each row takes two steps: the bounds of every pixel at once, in
// vector code, then a short running clamp from left to right.
//
// Rows whose levels all lie in 0..255 (as they do between commands) are
// filtered as bytes, four times as many to a vector; any other row as 32-bit
// values. Both give the same results.

namespace {

template <typename T>
struct Sorted3 {
  T low, middle, high;
};

template <typename T>
[[gnu::always_inline]] inline Sorted3<T> sort3(T a, T b, T c) {
  const T low = std::min(a, c), high = std::max(a, c);
  const T lowerOfTop = std::min(high, b);
  return {std::min(low, lowerOfTop), std::max(low, lowerOfTop), std::max(high, b)};
}

template <typename T>
[[gnu::always_inline]] inline T clampTo(T v, T low, T high) {
  return std::max(low, std::min(v, high));
}

template <typename T>
[[gnu::always_inline]] inline T median3(T a, T b, T c) {
  return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// For every interior channel value x of the middle row: the fourth (`lower`)
// and fifth (`upper`) smallest of its neighbourhood without the left value of
// the middle row. With the three columns sorted, the median of nine is the
// median of (largest column minimum, median of column medians, smallest
// column maximum); the bounds are that median with the missing value taken as
// -infinity and as +infinity.
template <typename T>
[[gnu::always_inline]] inline void boundsRowOf(const T* __restrict up, const T* __restrict mid,
                                               const T* __restrict down, int count, T* __restrict lower,
                                               T* __restrict upper) {
  for (int x = kChannels; x < count - kChannels; ++x) {
    const T leftLow = std::min(up[x - kChannels], down[x - kChannels]);
    const T leftHigh = std::max(up[x - kChannels], down[x - kChannels]);
    const Sorted3<T> centre = sort3(up[x], mid[x], down[x]);
    const Sorted3<T> right = sort3(up[x + kChannels], mid[x + kChannels], down[x + kChannels]);
    const T largestLow = std::max(centre.low, right.low);
    const T smallestHigh = std::min(centre.high, right.high);
    const T middleLow = std::min(centre.middle, right.middle);
    const T middleHigh = std::max(centre.middle, right.middle);
    lower[x] = median3(largestLow, clampTo(leftLow, middleLow, middleHigh), std::min(leftHigh, smallestHigh));
    upper[x] = median3(std::max(leftLow, largestLow), clampTo(leftHigh, middleLow, middleHigh), smallestHigh);
  }
}

[[gnu::target_clones("avx2", "default")]] void boundsRow(const std::int32_t* up, const std::int32_t* mid,
                                                         const std::int32_t* down, int count,
                                                         std::int32_t* lower, std::int32_t* upper) {
  boundsRowOf(up, mid, down, count, lower, upper);
}

[[gnu::target_clones("avx2", "default")]] void boundsRow(const std::uint8_t* up, const std::uint8_t* mid,
                                                         const std::uint8_t* down, int count,
                                                         std::uint8_t* lower, std::uint8_t* upper) {
  boundsRowOf(up, mid, down, count, lower, upper);
}

// Sixteen bytes of values: one pixel's channels and a little more.
template <typename T>
struct Vector16;
template <>
struct Vector16<std::int32_t> {
  using type = std::int32_t __attribute__((vector_size(16)));
};
template <>
struct Vector16<std::uint8_t> {
  using type = std::uint8_t __attribute__((vector_size(16)));
};

// Left to right: each value becomes its filtered left neighbour clamped to its
// bounds. The channels of a pixel move together in one vector, which halves
// the chain's latency against three scalar chains. Only the first kChannels
// lanes matter; the bounds are read 16 bytes at a time, so they need that
// many readable bytes past their end.
template <typename T>
[[gnu::always_inline]] inline void settleRowOf(T* __restrict mid, const T* __restrict lower,
                                               const T* __restrict upper, int width) {
  using Lanes = typename Vector16<T>::type;
  auto load = [](const T* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
  };
  // Each store writes one value more than a pixel, into the next pixel's
  // first channel, which that pixel's own store then overwrites (its old
  // value has served the bounds already); the last interior pixel goes alone
  // so that the frame stays.
  constexpr std::size_t kStored = (kChannels + 1) * sizeof(T);
  static_assert(kStored <= sizeof(Lanes));
  Lanes v = load(mid);
  int x = kChannels;
  for (; x < kChannels * (width - 2); x += kChannels) {
    const Lanes low = load(lower + x), high = load(upper + x);
    v = v < low ? low : v;
    v = v > high ? high : v;
    std::memcpy(mid + x, &v, kStored);
  }
  for (const int end = x + kChannels; x < end; ++x) {
    mid[x] = std::min(std::max(mid[x - kChannels], lower[x]), upper[x]);
  }
}

[[gnu::target_clones("avx2", "default")]] void settleRow(std::int32_t* mid, const std::int32_t* lower,
                                                         const std::int32_t* upper, int width) {
  settleRowOf(mid, lower, upper, width);
}

using Bytes = std::uint8_t __attribute__((vector_size(16)));

inline Bytes loadBytes(const std::uint8_t* p) {
  Bytes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline Bytes clampBytes(Bytes v, Bytes low, Bytes high) {
  v = v < low ? low : v;
  return v > high ? high : v;
}

// Moves the pixels of a block `pixels` places up, filling in `fill`.
template <int pixels>
inline Bytes shiftUp(Bytes v, Bytes fill) {
  constexpr int n = pixels * kChannels;
  constexpr auto pick = [](int k) { return static_cast<std::uint8_t>(k < n ? 16 + k : k - n); };
  constexpr Bytes mask = {pick(0), pick(1), pick(2),  pick(3),  pick(4),  pick(5),  pick(6),  pick(7),
                          pick(8), pick(9), pick(10), pick(11), pick(12), pick(13), pick(14), pick(15)};
  return __builtin_shuffle(v, fill, mask);
}

// Replaces a clamp by the clamp it makes after the one `pixels` places
// before it, as one clamp: clamping into [a1, b1] and then into [a2, b2] is
// clamping into [clamp(a1, a2, b2), clamp(b1, a2, b2)].
template <int pixels>
inline void composeWithEarlier(Bytes& low, Bytes& high) {
  const Bytes none = {0}, all = none - 1;  // the identity clamp [0, 255]
  const Bytes earlierLow = shiftUp<pixels>(low, none), earlierHigh = shiftUp<pixels>(high, all);
  const Bytes composedLow = clampBytes(earlierLow, low, high);
  high = clampBytes(earlierHigh, low, high);
  low = composedLow;
}

// The byte form of the running clamp, five pixels (15 bytes) to a vector.
// Within a block the clamps are composed into prefix clamps that each take
// the pixel before the block straight to its result, in three log steps; the
// chain from block to block is then one broadcast and one clamp.
[[gnu::target_clones("avx2", "default")]] void settleRow(std::uint8_t* mid, const std::uint8_t* lower,
                                                         const std::uint8_t* upper, int width) {
  constexpr int kBlock = 5;
  constexpr Bytes lastPixel = {12, 13, 14, 12, 13, 14, 12, 13, 14, 12, 13, 14, 12, 13, 14, 12};
  constexpr Bytes firstPixel = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0};
  Bytes carry = __builtin_shuffle(loadBytes(mid), firstPixel);
  int j = 1;
  // The 16-byte store also writes the first channel of the pixel after the
  // block, which must be interior so that it is written again later.
  for (; j + kBlock + 1 <= width - 1; j += kBlock) {
    Bytes low = loadBytes(lower + kChannels * j), high = loadBytes(upper + kChannels * j);
    composeWithEarlier<1>(low, high);
    composeWithEarlier<2>(low, high);
    composeWithEarlier<4>(low, high);
    const Bytes result = clampBytes(carry, low, high);
    std::memcpy(mid + kChannels * j, &result, sizeof result);
    carry = __builtin_shuffle(result, lastPixel);
  }
  for (int x = kChannels * j; x < kChannels * (width - 1); ++x) {
    mid[x] = std::min(std::max(mid[x - kChannels], lower[x]), upper[x]);
  }
}

void widenInterior(const std::uint8_t* __restrict in, int count, std::int32_t* __restrict out) {
  for (int x = kChannels; x < count - kChannels; ++x) out[x] = in[x];
}

// Byte copies of the rows above, at and below the one being filtered, the
// row above already filtered; `narrow` says whether each copy is exact.
struct ByteRows {
  std::uint8_t* row[3];
  bool narrow[3];

  void rotate() {
    std::rotate(row, row + 1, row + 3);
    std::rotate(narrow, narrow + 1, narrow + 3);
  }
  bool allNarrow() const { return narrow[0] && narrow[1] && narrow[2]; }
};

constexpr int kReadPast = 16;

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
  const std::size_t span = static_cast<std::size_t>(count) + kReadPast;
  std::vector<std::int32_t> wideBounds(2 * span);
  std::int32_t* wideLower = wideBounds.data();
  std::int32_t* wideUpper = wideLower + span;
  std::vector<std::uint8_t> bytes(5 * span);
  ByteRows rows{{bytes.data(), bytes.data() + span, bytes.data() + 2 * span}, {}};
  std::uint8_t* lower = bytes.data() + 3 * span;
  std::uint8_t* upper = bytes.data() + 4 * span;
  rows.narrow[0] = narrowLevels(channels(grid[0]), count, rows.row[0]);
  rows.narrow[1] = narrowLevels(channels(grid[1]), count, rows.row[1]);

  for (int i = 1; i < height - 1; ++i) {
    std::int32_t* mid = channels(grid[i]);
    rows.narrow[2] = narrowLevels(channels(grid[i + 1]), count, rows.row[2]);
    if (rows.allNarrow()) {
      boundsRow(rows.row[0], rows.row[1], rows.row[2], count, lower, upper);
      settleRow(rows.row[1], lower, upper, width);
      widenInterior(rows.row[1], count, mid);
    } else {
      boundsRow(channels(grid[i - 1]), mid, channels(grid[i + 1]), count, wideLower, wideUpper);
      settleRow(mid, wideLower, wideUpper, width);
      rows.narrow[1] = narrowLevels(mid, count, rows.row[1]);
    }
    rows.rotate();
    if (progress) progress(interiorProgress(i, width - 2, width, height));
    if (i == 1) done(0);
    done(i);
  }
  done(height - 1);
}

}  // namespace gradbin
