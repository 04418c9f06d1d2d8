#include "ops/histogram.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "ops/commands.h"
#include "ops_test_support.h"

namespace gradbin {
namespace {

// A width x 1 picture whose red level at column x is redAt(x).
template <typename RedAt>
Bitmap redRow(int width, RedAt redAt) {
  Bitmap bitmap(width, 1, PixelFormat::Rgb24);
  for (int x = 0; x < width; ++x) bitmap.setPixel(x, 0, packColor(redAt(x), 77, 200));
  return bitmap;
}

// Red levels in runs: {level, pixels} in order, one row.
Bitmap redRuns(std::initializer_list<std::pair<int, int>> runs) {
  int width = 0;
  for (const auto& run : runs) width += run.second;
  Bitmap bitmap(width, 1, PixelFormat::Rgb24);
  int x = 0;
  for (const auto& [level, pixels] : runs) {
    for (int end = x + pixels; x < end; ++x) bitmap.setPixel(x, 0, packColor(level, 77, 200));
  }
  return bitmap;
}

struct ThresholdCase {
  std::string name;
  Bitmap picture;
  int expected;
};

TEST(RunHistogram, ProposesTheEntropyMedianThreshold) {
  const ThresholdCase cases[] = {
      {"levels 0 and 255 equally", redRow(64, [](int x) { return x % 2 ? 255 : 0; }), 0},
      {"every level equally", redRow(512, [](int x) { return x % 256; }), 127},
      {"one level only", redRow(10, [](int) { return 90; }), 255},
      {"one level 255 only", redRow(10, [](int) { return 255; }), 255},
      // Level 10 holds 38% of the entropy: the half is only reached at level 20.
      {"levels 10 and 20, three to one", redRow(8, [](int x) { return x < 6 ? 10 : 20; }), 20},
      // The counts up to level 137 are those above it, so the cumulative
      // entropy reaches exactly half the total at 137 in exact arithmetic.
      // Each term and sum formed in extended precision falls just short
      // there and reaches it at 192; the same formed in double gives 137.
      {"half reached within rounding",
       redRuns({{79, 1140}, {133, 125}, {137, 3369}, {192, 3369}, {203, 1140}, {255, 125}}), 192},
  };
  for (const ThresholdCase& c : cases) {
    EXPECT_EQ(RunHistogram(test::makeWorkingImage(c.picture)).threshold, c.expected) << c.name;
  }
}

TEST(RunHistogram, NoPictureGivesZeroCountsAndThreshold255) {
  const HistogramResult result = RunHistogram(WorkingImage{});
  EXPECT_EQ(result.counts, Histogram{});
  EXPECT_EQ(result.threshold, 255);
}

TEST(RunHistogram, CountsRedLevelsOfTheGridAndDoesNotAccumulate) {
  const Bitmap picture = test::randomBitmap(31, 17, 9);  // odd width: not a multiple of the unrolling
  WorkingImage image = test::makeWorkingImage(picture);
  Histogram expected{};
  for (const PackedColor c : test::pixelsOf(picture)) ++expected[redOf(c)];

  const HistogramResult first = RunHistogram(image);
  const HistogramResult second = RunHistogram(image);
  EXPECT_EQ(first.counts, expected);
  EXPECT_EQ(second.counts, expected);
  EXPECT_EQ(second.threshold, first.threshold);
}

TEST(CountRedLevels, CountsOnlyTheRedChannelOfTheGivenRows) {
  PixelGrid grid(5, 2);
  const std::int32_t reds[] = {0, 255, 3, 3, 7};
  for (int x = 0; x < 5; ++x) {
    grid[0][x] = {reds[x], 200, 100};
    grid[1][x] = {9, 9, 9};
  }
  Histogram expected{};
  expected[0] = expected[255] = expected[7] = 1;
  expected[3] = 2;
  EXPECT_EQ(countRedLevels(grid, 5, 1), expected);
}

// Half of the pixels at level 0 and half spread over levels 1..4.
TEST(EntropyMedianThreshold, IsTheFirstLevelReachingHalfTheEntropy) {
  Histogram counts{};
  counts[0] = 4;
  counts[1] = counts[2] = counts[3] = counts[4] = 1;
  // Entropy shares: level 0 contributes 0.5*1 bit, each other 1/8 * 3 bits,
  // 2 bits in all; half (1 bit) is reached after level 0 and 2 more levels
  // would pass it: 0.5 + 0.375 < 1 <= 0.5 + 0.75, so the threshold is 2.
  EXPECT_EQ(entropyMedianThreshold(counts, 8), 2);
}

}  // namespace
}  // namespace gradbin
