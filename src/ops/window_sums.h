#pragma once

#include <omp.h>

#include <cstdint>
#include <vector>

namespace gradbin {

// The index that whole-sample mirroring gives to a position outside 0..n-1
// (-1 -> 1, n -> n - 2), repeated as often as needed for windows larger
// than the picture.
inline int mirrorIndex(int i, int n) noexcept {
  if (n == 1) return 0;
  const int period = 2 * (n - 1);
  i %= period;
  if (i < 0) i += period;
  return i < n ? i : period - i;
}

// Sums of the levels and of their squares over a `window` x `window`
// neighbourhood of every pixel, one row at a time, with the picture mirrored
// beyond its borders. An even window reaches one pixel further up and left.
// With a mask, only pixels whose mask byte is 1 count, and `counts` says how
// many did; without one, `counts` is null and every window holds window²
// pixels.
//
// Each thread slides its own band of rows: a column sum per pixel for the
// window's rows, then a prefix sum along the row, so the cost per pixel does
// not grow with the window. The sums are exact integers: a column of at most
// 9999 squares of 255 fits 32 bits, a whole window 64 bits.
struct WindowRow {
  int y;
  const std::uint64_t* sums;
  const std::uint64_t* squares;
  const std::uint32_t* counts;
};

constexpr int kLargestWindow = 9999;

template <typename RowFn>
void forEachWindowRow(const std::uint8_t* levels, const std::uint8_t* mask, int width, int height, int window,
                      RowFn rowFn) {
  const int before = window / 2;
  const int after = window - 1 - before;
#pragma omp parallel
  {
    const int bands = omp_get_num_threads();
    const int band = omp_get_thread_num();
    const int first = int(std::int64_t(height) * band / bands);
    const int last = int(std::int64_t(height) * (band + 1) / bands);
    if (first < last) {
      std::vector<std::uint32_t> columnSums(width), columnSquares(width), columnCounts(mask ? width : 0);
      std::vector<std::uint64_t> sumPrefix(std::size_t(width) + window + 1);
      std::vector<std::uint64_t> squarePrefix(sumPrefix.size());
      std::vector<std::uint32_t> countPrefix(mask ? sumPrefix.size() : 0);
      std::vector<std::uint64_t> sums(width), squares(width);
      std::vector<std::uint32_t> counts(mask ? width : 0);

      auto addRow = [&](int row, int sign) {
        const std::uint8_t* level = levels + std::size_t(row) * width;
        if (mask) {
          const std::uint8_t* in = mask + std::size_t(row) * width;
          for (int x = 0; x < width; ++x) {
            const std::uint32_t v = level[x] * in[x];
            columnSums[x] += sign * v;
            columnSquares[x] += sign * (v * v);
            columnCounts[x] += sign * in[x];
          }
        } else {
          for (int x = 0; x < width; ++x) {
            const std::uint32_t v = level[x];
            columnSums[x] += sign * v;
            columnSquares[x] += sign * (v * v);
          }
        }
      };
      auto slideAlongRow = [&] {
        const int extended = width + window;
        for (int i = 0; i < extended - 1; ++i) {
          const int x = i - before;
          const int column = (x >= 0 && x < width) ? x : mirrorIndex(x, width);
          sumPrefix[i + 1] = sumPrefix[i] + columnSums[column];
          squarePrefix[i + 1] = squarePrefix[i] + columnSquares[column];
          if (mask) countPrefix[i + 1] = countPrefix[i] + columnCounts[column];
        }
        for (int x = 0; x < width; ++x) {
          sums[x] = sumPrefix[x + window] - sumPrefix[x];
          squares[x] = squarePrefix[x + window] - squarePrefix[x];
        }
        if (mask) {
          for (int x = 0; x < width; ++x) counts[x] = countPrefix[x + window] - countPrefix[x];
        }
      };

      for (int dy = -before; dy <= after; ++dy) addRow(mirrorIndex(first + dy, height), 1);
      for (int y = first; y < last; ++y) {
        if (y > first) {
          addRow(mirrorIndex(y - 1 - before, height), -1);
          addRow(mirrorIndex(y + after, height), 1);
        }
        slideAlongRow();
        rowFn(WindowRow{y, sums.data(), squares.data(), mask ? counts.data() : nullptr});
      }
    }
  }
}

}  // namespace gradbin
