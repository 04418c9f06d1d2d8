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

TEST(BinarizeRow, DecidesOnAnyRedValue) {
  PixelRec row[4] = {{INT32_MIN, 1, 1}, {-1, 0, 0}, {256, 0, 0}, {INT32_MAX, 0, 0}};
  binarizeRow(row, 4, 0);
  EXPECT_EQ(row[0].R, 0);
  EXPECT_EQ(row[1].G, 0);
  EXPECT_EQ(row[2].B, 255);
  EXPECT_EQ(row[3].R, 255);
}

}  // namespace
}  // namespace gradbin
