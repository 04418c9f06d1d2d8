// The fast passes of Gatos et al.'s method (bands of window sums, row kernels
// in vector code) give, bit for bit, what its plain definition gives.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ops/binarization/gatos_steps.h"
#include "ops/binarization/threshold_methods.h"
#include "ops/binarization/wiener_filter.h"
#include "ops_test_support.h"
#include "platform/random.h"

namespace gradbin {
namespace {

using test::Plane;

Plane randomPlane(int width, int height, std::uint64_t seed) {
  Random random(seed);
  Plane plane = test::flatPlane(width, height, 0);
  for (std::uint8_t& level : plane.levels) level = std::uint8_t(random.random(256));
  return plane;
}

// Strokes on paper shaded from light to dark, with noise and a dark blot in
// one corner: rough ink and paper side by side, windows holding no paper,
// rows holding no ink.
Plane strokesOnShadedPaper(int width, int height, std::uint64_t seed) {
  Random random(seed);
  Plane plane = test::flatPlane(width, height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool ink =
          (y % 17 >= 7 && y % 17 < 10 && x % 23 < 18) || (x % 23 >= 9 && x % 23 < 11 && y % 17 >= 3);
      const int paper = 210 - 90 * x / width + int(random.random(25));
      const bool blot = x < width / 5 && y < height / 4;
      plane.at(x, y) = std::uint8_t(blot ? 20 + random.random(10) : ink ? paper / 3 : paper);
    }
  }
  return plane;
}

TEST(GatosPasses, WienerFilterAgreesWithItsPlainDefinition) {
  for (const auto& [width, height] : {std::pair{1, 1}, std::pair{1, 9}, std::pair{9, 1}, std::pair{2, 2},
                                      std::pair{3, 5}, std::pair{67, 41}}) {
    for (const Plane& plane : {randomPlane(width, height, 5), strokesOnShadedPaper(width, height, 6)}) {
      const LargeBuffer fast = wienerFiltered(plane.levels.data(), width, height);
      const LargeBuffer plain = plainWienerFiltered(plane.levels.data(), width, height);
      ASSERT_TRUE(std::equal(fast.data(), fast.data() + fast.size(), plain.data())) << width << "x" << height;
    }
  }
}

TEST(GatosPasses, BackgroundUnderTheInkAndItsTotalsAgreeWithThePlainDefinition) {
  // Rough ink of every density, from none to all: rows without ink, windows
  // without paper; odd, even and oversized windows, and one too large for
  // sums packed in 32 bits.
  struct Case {
    int width, height, window, inkPercent;
  };
  const std::vector<Case> cases = {{1, 1, 3, 100},  {9, 1, 4, 30},   {1, 9, 5, 30},    {33, 21, 7, 0},
                                   {33, 21, 7, 3},  {33, 21, 8, 50}, {33, 21, 9, 100}, {40, 30, 61, 20},
                                   {70, 45, 15, 5}, {3, 1, 4105, 50}};
  Random random(21);
  for (const Case& c : cases) {
    const Plane levels = randomPlane(c.width, c.height, 22);
    std::vector<std::uint8_t> paper(levels.levels.size());
    for (auto& onPaper : paper) onPaper = random.random(100) < c.inkPercent ? 0 : 1;
    std::vector<std::uint8_t> fast(paper.size()), plain(paper.size());
    const gatos::BackgroundTotals fastTotals = gatos::estimateBackground(
        levels.levels.data(), paper.data(), c.width, c.height, c.window, fast.data());
    const gatos::BackgroundTotals plainTotals = gatos::plainEstimateBackground(
        levels.levels.data(), paper.data(), c.width, c.height, c.window, plain.data());
    const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + " window " +
                             std::to_string(c.window) + " ink " + std::to_string(c.inkPercent) + " %";
    EXPECT_EQ(fastTotals.inkDistance, plainTotals.inkDistance) << name;
    EXPECT_EQ(fastTotals.inkCount, plainTotals.inkCount) << name;
    EXPECT_EQ(fastTotals.background, plainTotals.background) << name;
    EXPECT_EQ(fastTotals.backgroundCount, plainTotals.backgroundCount) << name;
    for (std::size_t i = 0; i < paper.size(); ++i) {
      if (!paper[i]) {
        ASSERT_EQ(fast[i], plain[i]) << name << " at " << i;
      }
    }
  }
}

TEST(GatosPasses, MethodAgreesWithItsPlainDefinition) {
  struct Case {
    int width, height, window;
    double k;
    int background;
  };
  // Odd and even windows, windows larger than the page (mirrored more than
  // once), single rows and columns, and the published defaults.
  const std::vector<Case> cases = {{1, 1, 7, 0.2, 5},    {1, 13, 5, 0.2, 9},     {13, 1, 6, 0.3, 4},
                                   {6, 5, 31, 0.2, 40},  {40, 30, 7, 0.2, 15},   {41, 29, 8, 0.5, 16},
                                   {64, 48, 15, 0.1, 3}, {57, 71, 60, 0.2, 121}, {90, 70, 30, 0.2, 41}};
  for (const Case& c : cases) {
    for (const Plane& page :
         {randomPlane(c.width, c.height, 11), strokesOnShadedPaper(c.width, c.height, 12)}) {
      std::vector<std::uint8_t> fast(page.levels.size()), plain(page.levels.size());
      binarizeGatos(page.levels.data(), c.width, c.height, c.window, c.k, c.background, fast.data());
      plainGatos(page.levels.data(), c.width, c.height, c.window, c.k, c.background, plain.data());
      ASSERT_EQ(fast, plain) << c.width << "x" << c.height << " window " << c.window << " k " << c.k
                             << " background " << c.background;
    }
  }
}

}  // namespace
}  // namespace gradbin
