#include <vector>

#include "ops/binarization/gatos_steps.h"
#include "ops/binarization/wiener_filter.h"

namespace gradbin {

using gatos::BackgroundTotals;

namespace {

// The level at (x, y), mirrored beyond the borders.
std::uint8_t mirrored(const std::uint8_t* plane, int width, int height, int x, int y) {
  return plane[std::size_t(mirrorIndex(y, height)) * width + std::size_t(mirrorIndex(x, width))];
}

// visit(x', y') for every pixel of the `side` x `side` window around (x, y);
// an even window reaches one pixel further up and left.
template <typename Visit>
void forEachInWindow(int side, int x, int y, Visit visit) {
  const int before = side / 2, after = side - 1 - before;
  for (int dy = -before; dy <= after; ++dy) {
    for (int dx = -before; dx <= after; ++dx) visit(x + dx, y + dy);
  }
}

}  // namespace

BackgroundTotals gatos::plainEstimateBackground(const std::uint8_t* level, const std::uint8_t* paper,
                                                int width, int height, int window, std::uint8_t* under) {
  BackgroundTotals totals;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t i = std::size_t(y) * width + x;
      const int own = level[i];
      if (paper[i]) {
        under[i] = std::uint8_t(own);
        totals.background += own;
        totals.backgroundCount += 1;
        continue;
      }
      std::int64_t sum = 0, papers = 0;
      forEachInWindow(window, x, y, [&](int wx, int wy) {
        if (mirrored(paper, width, height, wx, wy)) {
          sum += mirrored(level, width, height, wx, wy);
          ++papers;
        }
      });
      const int b = papers > 0 ? gatos::roundedMean(double(sum), double(papers)) : own;
      under[i] = std::uint8_t(b);
      totals.inkDistance += b - own;
      totals.inkCount += 1;
    }
  }
  return totals;
}

void plainGatos(const std::uint8_t* grey, int width, int height, int window, double k, int background,
                std::uint8_t* result) {
  const std::size_t count = std::size_t(width) * height;
  const LargeBuffer filtered = plainWienerFiltered(grey, width, height);
  const std::uint8_t* level = filtered.data();
  std::vector<std::uint8_t> paper(count);
  const double inverseArea = 1 / (double(window) * window);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::int64_t sum = 0, squares = 0;
      forEachInWindow(window, x, y, [&](int wx, int wy) {
        const int v = mirrored(level, width, height, wx, wy);
        sum += v;
        squares += v * v;
      });
      const std::size_t i = std::size_t(y) * width + x;
      paper[i] = std::uint8_t(gatos::onRoughPaper(level[i], double(sum), double(squares), inverseArea, k));
    }
  }

  std::vector<std::uint8_t> under(count);
  const BackgroundTotals totals =
      gatos::plainEstimateBackground(level, paper.data(), width, height, background, under.data());

  std::array<std::int32_t, 256> brightestInk{};
  const bool anyInk = gatos::brightestInkLevels(totals, brightestInk);
  for (std::size_t i = 0; i < count; ++i) {
    result[i] = anyInk && level[i] <= brightestInk[under[i]] ? 0 : 255;
  }
}

}  // namespace gradbin
