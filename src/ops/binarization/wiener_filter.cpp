#include "ops/binarization/wiener_filter.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "ops/binarization/window_statistics.h"
#include "platform/parallel.h"

namespace gradbin {

namespace {

constexpr int kArea = 9;

// The sums of the levels and of their squares down the three rows of a
// 3 x 3 neighbourhood, column by column. Whole numbers below 2^23, so 32-bit
// integers hold them and vector code forms them.
struct Columns {
  std::vector<std::int32_t> sum, squares;
};

[[gnu::target_clones("avx2", "default")]] void sumColumns(const std::uint8_t* __restrict a,
                                                          const std::uint8_t* __restrict b,
                                                          const std::uint8_t* __restrict c, int width,
                                                          std::int32_t* __restrict sum,
                                                          std::int32_t* __restrict squares) {
  for (int x = 0; x < width; ++x) {
    sum[x] = a[x] + b[x] + c[x];
    squares[x] = a[x] * a[x] + b[x] * b[x] + c[x] * c[x];
  }
}

// Row y's column sums, the rows above and below mirrored at the borders.
const Columns& columnsOf(const std::uint8_t* grey, int width, int height, int y) {
  thread_local Columns columns;
  columns.sum.resize(std::size_t(width));
  columns.squares.resize(std::size_t(width));
  sumColumns(grey + std::size_t(mirrorIndex(y - 1, height)) * width, grey + std::size_t(y) * width,
             grey + std::size_t(mirrorIndex(y + 1, height)) * width, width, columns.sum.data(),
             columns.squares.data());
  return columns;
}

// 81 times the variance of a neighbourhood, V = 9 Q - S², from its three
// column sums of levels and of squares (left, middle, right).
inline std::int32_t variance81(std::int32_t s, std::int32_t q) { return kArea * q - s * s; }

// The interior of a row, x in 1..width-2, where no mirroring is needed: the
// total of V over it.
[[gnu::target_clones("avx2", "default")]] std::int64_t interiorVarianceTotal(
    const std::int32_t* __restrict cs, const std::int32_t* __restrict cq, int width) {
  std::int64_t total = 0;
  for (int x = 1; x + 1 < width; ++x) {
    total += variance81(cs[x - 1] + cs[x] + cs[x + 1], cq[x - 1] + cq[x] + cq[x + 1]);
  }
  return total;
}

// The same at a row's end x (0 or width - 1), its neighbours mirrored.
struct EndSums {
  std::int32_t sum, squares;
};
EndSums endSums(const Columns& columns, int width, int x) {
  const int left = mirrorIndex(x - 1, width), right = mirrorIndex(x + 1, width);
  const auto& s = columns.sum;
  const auto& q = columns.squares;
  return {s[std::size_t(left)] + s[std::size_t(x)] + s[std::size_t(right)],
          q[std::size_t(left)] + q[std::size_t(x)] + q[std::size_t(right)]};
}

// The filter over a row's interior (x in 1..width-2), into `out`:
// m + max(v - n, 0) / v (level - m), rounded.
inline std::int32_t filteredLevel(std::int32_t s, std::int32_t v81, double noise81, std::uint8_t level) {
  const double mean = s * (1.0 / kArea);
  const double v = v81;
  // (v - n) / v where v > n; 0 elsewhere, also where v is 0.
  const double gain = std::max(v - noise81, 0.0) / (v + kVanishing);
  // Between the mean and the level, so within 0..255.
  return std::int32_t(mean + gain * (level - mean) + 0.5);
}

[[gnu::target_clones("avx2", "default")]] void filterInterior(const std::int32_t* __restrict cs,
                                                              const std::int32_t* __restrict cq,
                                                              const std::uint8_t* __restrict level, int width,
                                                              double noise81, std::uint8_t* __restrict out) {
  for (int x = 1; x + 1 < width; ++x) {
    const std::int32_t s = cs[x - 1] + cs[x] + cs[x + 1];
    const std::int32_t v = variance81(s, cq[x - 1] + cq[x] + cq[x + 1]);
    out[x] = std::uint8_t(filteredLevel(s, v, noise81, level[x]));
  }
}

}  // namespace

LargeBuffer wienerFiltered(const std::uint8_t* grey, int width, int height) {
  // The noise: the mean variance. Its total is a whole number, added up
  // exactly, so it does not depend on how the rows are shared among threads.
  std::vector<std::int64_t> rowTotals(std::size_t(height), 0);
  forEachRow(0, height, [&](int y) {
    const Columns& columns = columnsOf(grey, width, height, y);
    std::int64_t total = interiorVarianceTotal(columns.sum.data(), columns.squares.data(), width);
    for (const int x : {0, width - 1}) {
      const EndSums end = endSums(columns, width, x);
      total += variance81(end.sum, end.squares);
      if (width == 1) break;  // a single column is both ends
    }
    rowTotals[std::size_t(y)] = total;
  });
  const double noise81 = double(std::accumulate(rowTotals.begin(), rowTotals.end(), std::int64_t{0})) /
                         (double(width) * double(height));

  LargeBuffer filtered(std::size_t(width) * height);
  forEachRow(0, height, [&](int y) {
    const Columns& columns = columnsOf(grey, width, height, y);
    const std::uint8_t* level = grey + std::size_t(y) * width;
    std::uint8_t* out = filtered.data() + std::size_t(y) * width;
    filterInterior(columns.sum.data(), columns.squares.data(), level, width, noise81, out);
    for (const int x : {0, width - 1}) {
      const EndSums end = endSums(columns, width, x);
      out[x] = std::uint8_t(filteredLevel(end.sum, variance81(end.sum, end.squares), noise81, level[x]));
    }
  });
  return filtered;
}

LargeBuffer plainWienerFiltered(const std::uint8_t* grey, int width, int height) {
  const std::size_t count = std::size_t(width) * height;
  std::vector<std::int32_t> sums(count), variances(count);
  std::int64_t total = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::int32_t s = 0, q = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const std::int32_t v = grey[std::size_t(mirrorIndex(y + dy, height)) * width +
                                      std::size_t(mirrorIndex(x + dx, width))];
          s += v;
          q += v * v;
        }
      }
      const std::size_t i = std::size_t(y) * width + x;
      sums[i] = s;
      variances[i] = variance81(s, q);
      total += variances[i];
    }
  }
  const double noise81 = double(total) / (double(width) * double(height));
  LargeBuffer filtered(count);
  for (std::size_t i = 0; i < count; ++i) {
    filtered.data()[i] = std::uint8_t(filteredLevel(sums[i], variances[i], noise81, grey[i]));
  }
  return filtered;
}

}  // namespace gradbin
