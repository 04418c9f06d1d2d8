#include "ops/noise.h"

#include <gtest/gtest.h>

#include "ops/commands.h"
#include "ops_test_support.h"

namespace gradbin {
namespace {

constexpr PackedColor kWhite = 0xFFFFFF;

TEST(Noise, DrawsUpToOneGreyDotPer15PixelsNeverWhite) {
  WorkingImage image = test::makeWorkingImage(test::solidBitmap(150, 100, kWhite));
  Random random(42);
  Noise(image, random);

  int changed = 0;
  bool sawBlack = false;
  for (const PackedColor c : test::pixelsOf(image.DisplayImage)) {
    if (c == kWhite) continue;
    ++changed;
    ASSERT_EQ(c, PackedColor(redOf(c)) * 0x010101u) << std::hex << c;
    sawBlack |= c == 0;
  }
  EXPECT_LE(changed, 1000);
  EXPECT_GT(changed, 900);  // 1000 dots on 15000 pixels rarely meet
  EXPECT_TRUE(sawBlack);
  EXPECT_EQ(test::pixelsOf(image.WorkImage), test::pixelsOf(image.DisplayImage));
  EXPECT_EQ(test::gridColorsOf(image), test::pixelsOf(image.WorkImage));
}

TEST(Noise, SameSeedSameDots) {
  WorkingImage first = test::makeWorkingImage(test::solidBitmap(40, 30, kWhite));
  WorkingImage second = test::makeWorkingImage(test::solidBitmap(40, 30, kWhite));
  WorkingImage other = test::makeWorkingImage(test::solidBitmap(40, 30, kWhite));
  Random a(7), b(7), c(8);
  Noise(first, a);
  Noise(second, b);
  Noise(other, c);
  EXPECT_EQ(test::pixelsOf(first.DisplayImage), test::pixelsOf(second.DisplayImage));
  EXPECT_NE(test::pixelsOf(first.DisplayImage), test::pixelsOf(other.DisplayImage));
}

// One dot on a 3 x 5 picture: its level, row and column come from the
// generator in this order, so a swapped order puts it elsewhere.
TEST(Noise, DrawsLevelThenRowThenColumn) {
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    WorkingImage image = test::makeWorkingImage(test::solidBitmap(3, 5, kWhite));
    Random random(seed);
    Noise(image, random);

    Random replay(seed);
    const std::int32_t level = replay.random(255);
    const std::int32_t y = replay.random(5);
    const std::int32_t x = replay.random(3);
    std::vector<PackedColor> expected(15, kWhite);
    expected[y * 3 + x] = PackedColor(level) * 0x010101u;
    ASSERT_EQ(test::pixelsOf(image.DisplayImage), expected) << "seed " << seed;
  }
}

// Every dot written in the order drawn, so that the last on a pixel wins,
// whatever the format and however the rows are shared among threads: against
// the dots replayed one by one, on a picture with more dots than one batch.
TEST(Noise, MatchesTheDotsWrittenOneByOne) {
  const int width = 1201, height = 900;  // 72060 dots, many of them meeting
  for (const PixelFormat format : {PixelFormat::Rgb24, PixelFormat::Rgb32, PixelFormat::BitFields16}) {
    Bitmap work = test::solidBitmap(width, height, kWhite, format);
    Bitmap expected = work;
    Random random(99);
    scatterNoise(work, width, height, random);

    Random replay(99);
    for (std::int64_t dot = 0; dot < noiseDotCount(width, height); ++dot) {
      const std::int32_t level = replay.random(255);
      const std::int32_t y = replay.random(height);
      const std::int32_t x = replay.random(width);
      expected.setPixel(x, y, PackedColor(level) * 0x010101u);
    }
    ASSERT_EQ(test::pixelsOf(work), test::pixelsOf(expected)) << int(format);
  }
}

// Fewer than 15 pixels get no dot, but the display and the grid are still
// brought up to date from the work image.
TEST(Noise, TinyPictureOnlyRefreshesDisplayAndGrid) {
  WorkingImage image = test::makeWorkingImage(test::solidBitmap(7, 2, 0x102030));
  image.WorkImage.setPixel(3, 1, 0x445566);
  image.PixelGrid[0][0] = {1, 2, 3};
  Random random(1);
  Noise(image, random);
  EXPECT_EQ(image.DisplayImage.pixel(3, 1), 0x445566u);
  EXPECT_EQ(test::gridColorsOf(image), test::pixelsOf(image.WorkImage));
  EXPECT_EQ(image.WorkImage.pixel(0, 0), 0x102030u);
}

}  // namespace
}  // namespace gradbin
