#include "ops/histogram.h"

#include <cmath>
#include <mutex>

#include "platform/parallel.h"

// The threshold depends on NaN comparing false and on every rounding step
// happening as written.
#ifdef __FAST_MATH__
#error "histogram.cpp must not be built with -ffast-math"
#endif

namespace gradbin {

namespace {

constexpr int kLevels = 256;
// Counting into several tables lets successive equal levels (flat areas of a
// picture) update different memory instead of waiting on each other.
constexpr int kPartialTables = 4;

// p = count / pixels, rounded to double; 0 / 0 gives NaN, which the callers'
// `p > 0` does not let through.
double levelShare(std::int32_t count, std::int64_t pixels) noexcept {
  return static_cast<double>(count) / static_cast<double>(pixels);
}

// p * (ln p / ln 256), formed in extended precision.
long double entropyTerm(double p) noexcept {
  const long double share = p;
  return share * (std::log(share) / std::log(256.0L));
}

// The running sums are kept in double: each new sum is formed in extended
// precision and then rounded.
double addTerm(double sum, long double term) noexcept {
  return static_cast<double>(static_cast<long double>(sum) + term);
}

// The counts of rows [firstRow, lastRow).
Histogram countRows(const PixelGrid& grid, int width, int firstRow, int lastRow) noexcept {
  std::int32_t partial[kPartialTables][kLevels] = {};
  for (int y = firstRow; y < lastRow; ++y) {
    const std::uint8_t* red = grid.row(y) + kRedByte;
    int x = 0;
    for (; x + kPartialTables <= width; x += kPartialTables) {
      for (int lane = 0; lane < kPartialTables; ++lane) ++partial[lane][red[(x + lane) * kGridPixelBytes]];
    }
    for (; x < width; ++x) ++partial[0][red[x * kGridPixelBytes]];
  }
  Histogram counts{};
  for (int level = 0; level < kLevels; ++level) {
    for (int lane = 0; lane < kPartialTables; ++lane) counts[level] += partial[lane][level];
  }
  return counts;
}

}  // namespace

// Each thread counts a band of rows; the bands' counts are added up.
Histogram countRedLevels(const PixelGrid& grid, int width, int height) noexcept {
  Histogram counts{};
  std::mutex adding;
  forEachBand(height, [&](int, std::int64_t first, std::int64_t last) {
    const Histogram mine = countRows(grid, width, int(first), int(last));
    const std::lock_guard<std::mutex> lock(adding);
    for (int level = 0; level < kLevels; ++level) counts[level] += mine[level];
  });
  return counts;
}

HistogramResult RunHistogram(const WorkingImage& image) {
  HistogramResult result;
  const int width = image.isOpen() ? image.ImageWidth : 0;
  const int height = image.isOpen() ? image.ImageHeight : 0;
  result.counts = countRedLevels(image.PixelGrid, width, height);
  result.threshold = entropyMedianThreshold(result.counts, std::int64_t(width) * std::int64_t(height));
  return result;
}

int entropyMedianThreshold(const Histogram& counts, std::int64_t pixels) noexcept {
  long double terms[kLevels];
  bool present[kLevels];
  double sum = 0;
  for (int k = 0; k < kLevels; ++k) {
    const double p = levelShare(counts[k], pixels);
    present[k] = p > 0;
    terms[k] = present[k] ? entropyTerm(p) : 0.0L;
    if (present[k]) sum = addTerm(sum, terms[k]);
  }
  // Leave when the ratio reaches one half, not stay while below it: a NaN
  // ratio (a zero sum) never leaves, so the loop runs out and gives 255.
  double total = 0;
  int k = 0;
  while (!(k >= kLevels || total / sum >= 0.5)) {
    if (present[k]) total = addTerm(total, terms[k]);
    ++k;
  }
  return k - 1;
}

}  // namespace gradbin
