#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "ops/binarization/gatos_steps.h"
#include "ops/binarization/threshold_methods.h"
#include "ops/binarization/wiener_filter.h"
#include "platform/parallel.h"

namespace gradbin {

namespace gatos {

namespace {

// The paper's q, p1 and p2: the threshold runs from q δ p2 over dark
// background up to q δ over bright background.
constexpr double kQ = 0.6;
constexpr double kP1 = 0.5;
constexpr double kP2 = 0.8;

}  // namespace

bool brightestInkLevels(const BackgroundTotals& totals, std::array<std::int32_t, 256>& brightestInk) {
  const double distance = totals.inkDistance / std::max(totals.inkCount, 1.0);
  const double paper = totals.background / std::max(totals.backgroundCount, 1.0);
  if (totals.inkCount == 0 || !(paper > 0)) return false;  // nothing to find, or no paper to find it on
  // The largest whole I with I < B - d(B).
  for (int b = 0; b < 256; ++b) {
    const double rise = std::exp(-4 * b / (paper * (1 - kP1)) + 2 * (1 + kP1) / (1 - kP1));
    const double needed = kQ * distance * ((1 - kP2) / (1 + rise) + kP2);
    brightestInk[std::size_t(b)] = int(std::clamp(std::ceil(b - needed) - 1, -1.0, 255.0));
  }
  return true;
}

}  // namespace gatos

namespace {

using gatos::BackgroundTotals;

// Step 2 on one row, 1 on paper and 0 on ink.
[[gnu::target_clones("avx2", "default")]] void roughPaperRow(const double* __restrict sums,
                                                             const double* __restrict squares,
                                                             const std::uint8_t* __restrict level, int width,
                                                             double inverseArea, double k,
                                                             std::uint8_t* __restrict paper) {
  for (int x = 0; x < width; ++x) {
    paper[x] = std::uint8_t(gatos::onRoughPaper(level[x], sums[x], squares[x], inverseArea, k));
  }
}

// Step 4 on one row: ink (0) where the level is at most the brightest ink
// over its background, 255 elsewhere.
[[gnu::target_clones("avx2", "default")]] void decideRow(const std::uint8_t* __restrict level,
                                                         const std::uint8_t* __restrict background,
                                                         const std::int32_t* __restrict brightestInk,
                                                         int width, std::uint8_t* __restrict result) {
  for (int x = 0; x < width; ++x) result[x] = level[x] <= brightestInk[background[x]] ? 0 : 255;
}

// Step 2 into `paper`.
void markRoughPaper(const std::uint8_t* filtered, int width, int height, int window, double k,
                    std::uint8_t* paper) {
  const double inverseArea = 1 / (double(window) * window);
  forEachWindowRow(filtered, nullptr, width, height, window, [&](const WindowRow& row) {
    const std::size_t start = std::size_t(row.y) * width;
    roughPaperRow(row.sums, row.squares, filtered + start, width, inverseArea, k, paper + start);
  });
}

}  // namespace

// B. Gatos, I. Pratikakis, S. J. Perantonis, 2006, "Adaptive degraded
// document image binarization" (Pattern Recognition 39(3)):
//  1. a 3 x 3 adaptive Wiener filter (wiener_filter.h) gives I;
//  2. Sauvola's threshold on I with k = 0.2 roughly marks the ink;
//  3. the background B is I on paper and, under the rough ink, the mean of
//     I over the paper pixels of a `background` x `background` window (the
//     paper's 2 dx + 1, dx covering a couple of characters);
//  4. ink where B - I > d(B) = q δ ((1 - p2) / (1 + exp(-4 B / (b (1 - p1))
//     + 2 (1 + p1) / (1 - p1))) + p2), with δ the mean of B - I over the
//     rough ink and b the mean of B over the paper: a larger distance is
//     asked of ink on bright background than on dark.
// B is rounded to whole levels, so d is a table of 256. The paper's
// optional enlargement of the page and its shrink and swell clean-up are
// left out. Windows mirror the picture. A page without rough ink, or
// without paper, is all background.
void binarizeGatos(const std::uint8_t* grey, int width, int height, int window, double k, int background,
                   std::uint8_t* result, const ProgressFn& progress) {
  const std::size_t count = std::size_t(width) * height;
  const LargeBuffer filtered = wienerFiltered(grey, width, height);
  if (progress) progress(30);
  // The rough estimate, 1 on its paper and 0 on its ink, in `result`.
  markRoughPaper(filtered.data(), width, height, window, k, result);
  if (progress) progress(50);
  LargeBuffer surface(count);
  const BackgroundTotals totals =
      gatos::estimateBackground(filtered.data(), result, width, height, background, surface.data());
  if (progress) progress(80);
  std::array<std::int32_t, 256> brightestInk{};
  if (!gatos::brightestInkLevels(totals, brightestInk)) {
    std::fill(result, result + count, 255);
    return;
  }
  forEachRow(0, height, [&](int y) {
    const std::size_t start = std::size_t(y) * width;
    decideRow(filtered.data() + start, surface.data() + start, brightestInk.data(), width, result + start);
  });
}

}  // namespace gradbin
