#include "ops/binarize.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "ops/commands.h"
#include "ops_test_support.h"

namespace gradbin {
namespace {

constexpr PackedColor kWhite = 0xFFFFFF;
constexpr PackedColor kBlack = 0x000000;

// Row 0: red levels 0..255 with green and blue set the other way round, so
// that only the red channel can explain the result. Row 1: pure blue.
Bitmap redRampWithBlueRow() {
  Bitmap bitmap(256, 2, PixelFormat::Rgb24);
  for (int x = 0; x < 256; ++x) {
    bitmap.setPixel(x, 0, packColor(x, 255 - x, 255 - x));
    bitmap.setPixel(x, 1, packColor(0, 0, 255));
  }
  return bitmap;
}

TEST(Binarize, RedAboveThresholdIsWhiteEverythingElseBlack) {
  const std::int32_t thresholds[] = {INT32_MIN, -1, 0, 127, 128, 254, 255, INT32_MAX};
  for (const std::int32_t threshold : thresholds) {
    WorkingImage image = test::makeWorkingImage(redRampWithBlueRow());
    Binarize(image, threshold, {});
    for (int x = 0; x < 256; ++x) {
      const PackedColor expected = x > threshold ? kWhite : kBlack;
      ASSERT_EQ(image.DisplayImage.pixel(x, 0), expected) << "T=" << threshold << " red=" << x;
      ASSERT_EQ(image.WorkImage.pixel(x, 0), expected);
      const PixelRec& p = image.PixelGrid[0][x];
      ASSERT_EQ(PackedColor(p.R | p.G << 8 | p.B << 16), expected);
      // Pure blue has red 0: black for every T >= 0, white below.
      ASSERT_EQ(image.DisplayImage.pixel(x, 1), threshold >= 0 ? kBlack : kWhite);
    }
  }
}

TEST(Binarize, ThresholdEdgesAt128) {
  WorkingImage image = test::makeWorkingImage(redRampWithBlueRow());
  Binarize(image, 128, {});
  EXPECT_EQ(image.DisplayImage.pixel(128, 0), kBlack);
  EXPECT_EQ(image.DisplayImage.pixel(129, 0), kWhite);
}

TEST(BinarizeRow, OnlyRedDecidesAndThresholdsOutsideTheLevelsWork) {
  PixelGrid grid(3, 1);
  grid[0][0] = PixelRec{0, 255, 255};
  grid[0][1] = PixelRec{1, 0, 0};
  grid[0][2] = PixelRec{255, 0, 0};
  struct Case {
    std::int32_t threshold;
    std::int32_t expected[3];
  };
  for (const Case& c : {Case{0, {0, 255, 255}}, Case{-1, {255, 255, 255}}, Case{INT32_MIN, {255, 255, 255}},
                        Case{255, {0, 0, 0}}, Case{INT32_MAX, {0, 0, 0}}}) {
    PixelGrid row = grid;
    binarizeRow(row.row(0), 3, c.threshold);
    for (int x = 0; x < 3; ++x) {
      const PixelRec p = row[0][x];
      EXPECT_TRUE(p.R == c.expected[x] && p.G == c.expected[x] && p.B == c.expected[x])
          << "threshold " << c.threshold << " pixel " << x;
    }
  }
}

}  // namespace
}  // namespace gradbin
