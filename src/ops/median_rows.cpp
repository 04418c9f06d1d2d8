#include "ops/median_rows.h"

#include <algorithm>
#include <cstring>

#include "image/pixel_grid.h"

namespace gradbin {

namespace {

constexpr int kChannels = kGridPixelBytes;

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

// With the three columns sorted, the median of nine is the median of (largest
// column minimum, median of column medians, smallest column maximum); the
// bounds are that median with the missing value taken as -infinity and as
// +infinity.
template <typename T>
[[gnu::always_inline]] inline void boundsOf(const T* __restrict up, const T* __restrict mid,
                                            const T* __restrict down, int begin, int end, T* __restrict lower,
                                            T* __restrict upper) {
  for (int x = begin; x < end; ++x) {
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

using Bytes = std::uint8_t __attribute__((vector_size(16)));

template <typename Vector, typename T>
inline Vector load16(const T* p) {
  Vector v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename Vector>
inline Vector clampLanes(Vector v, Vector low, Vector high) {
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
  const Bytes composedLow = clampLanes(earlierLow, low, high);
  high = clampLanes(earlierHigh, low, high);
  low = composedLow;
}

}  // namespace

[[gnu::target_clones("avx2", "default")]] void medianBounds(const std::uint8_t* up, const std::uint8_t* mid,
                                                            const std::uint8_t* down, int begin, int end,
                                                            std::uint8_t* lower, std::uint8_t* upper) {
  boundsOf(up, mid, down, begin, end, lower, upper);
}

// Five pixels (15 bytes) to a vector. Within a block the
// clamps are composed into prefix clamps that each take the pixel before the
// block straight to its result, in three log steps; the chain from block to
// block is then one broadcast and one clamp.
[[gnu::target_clones("avx2", "default")]] void settleMedianRow(std::uint8_t* row, const std::uint8_t* lower,
                                                               const std::uint8_t* upper, int first,
                                                               int last) {
  constexpr int kBlock = 5;
  constexpr Bytes lastPixel = {12, 13, 14, 12, 13, 14, 12, 13, 14, 12, 13, 14, 12, 13, 14, 12};
  constexpr Bytes firstPixel = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0};
  Bytes carry = __builtin_shuffle(load16<Bytes>(row + kChannels * (first - 1)), firstPixel);
  int j = first;
  // The 16-byte store also writes the first channel of the pixel after the
  // block, which must lie in the range so that it is written again later.
  for (; j + kBlock + 1 <= last; j += kBlock) {
    Bytes low = load16<Bytes>(lower + kChannels * j), high = load16<Bytes>(upper + kChannels * j);
    composeWithEarlier<1>(low, high);
    composeWithEarlier<2>(low, high);
    composeWithEarlier<4>(low, high);
    const Bytes result = clampLanes(carry, low, high);
    std::memcpy(row + kChannels * j, &result, sizeof result);
    carry = __builtin_shuffle(result, lastPixel);
  }
  for (int x = kChannels * j; x < kChannels * last; ++x) {
    row[x] = std::min(std::max(row[x - kChannels], lower[x]), upper[x]);
  }
}

}  // namespace gradbin
