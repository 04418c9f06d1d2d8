#include "ops/mask.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "filter_test_support.h"
#include "ops/commands.h"

namespace gradbin {
namespace {

using filter_test::grey;
using filter_test::pictureOf;
using test::makeWorkingImage;

constexpr Mask kDefaultMask = {1, 1, 1, 1, 2, 1, 1, 1, 1};
constexpr Mask kLaplace = {0, -1, 0, -1, 4, -1, 0, -1, 0};
constexpr Mask kSharpen = {-1, -1, -1, -1, 9, -1, -1, -1, -1};

// The filter's plain definition, on the grid of a freshly opened picture.
Bitmap referenceMask(const Bitmap& picture, const Mask& mask) {
  WorkingImage image = makeWorkingImage(picture);
  plainMask(image.PixelGrid, image.WorkImage, mask);
  return image.WorkImage;
}

TEST(MaskDivisor, IsTheWrappedSumRaisedToOne) {
  const std::int32_t big = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(maskDivisor(kDefaultMask), 10);
  EXPECT_EQ(maskDivisor(kLaplace), 1);
  EXPECT_EQ(maskDivisor({}), 1);
  EXPECT_EQ(maskDivisor({-5, 0, 0, 0, 0, 0, 0, 0, 0}), 1);
  EXPECT_EQ(maskDivisor({big, 1, 0, 0, 0, 0, 0, 0, 0}), 1) << "wraps to the most negative value";
  EXPECT_EQ(maskDivisor({big, big, 3, 0, 0, 0, 0, 0, 0}), 1) << "wraps to 1";
  EXPECT_EQ(maskDivisor({big, big, 4, 0, 0, 0, 0, 0, 0}), 2);
}

TEST(UnsignedDivisor, DividesEveryNonNegative32BitValueExactly) {
  const std::uint32_t top = std::numeric_limits<std::int32_t>::max();
  Random random(5);
  for (const std::uint32_t d :
       {1u, 2u, 3u, 7u, 10u, 255u, 641u, 65537u, 1u << 30, (1u << 30) + 1, top - 1, top}) {
    const UnsignedDivisor divisor(d);
    std::vector<std::uint32_t> dividends = {
        0, 1, d - 1, d, d + 1, top, top - 1, top - top % d, top - top % d - 1};
    for (int k = 0; k < 2000; ++k) {
      const std::uint32_t multiple = std::uint32_t(random.next() % (top / d + 1)) * d;
      dividends.push_back(multiple);
      if (multiple > 0) dividends.push_back(multiple - 1);
      dividends.push_back(std::uint32_t(random.next() & top));
    }
    for (const std::uint32_t s : dividends) {
      if (s > top) continue;
      ASSERT_EQ(divisor.divide(s), s / d) << s << " / " << d;
    }
  }
}

TEST(MaskFilter, HandWorkedCentres) {
  struct Case {
    std::string name;
    Mask mask;
    int centre, surround, expected;
  };
  const std::vector<Case> cases = {
      {"default mask keeps a uniform area", kDefaultMask, 90, 90, 90},
      {"default mask softens a bright dot", kDefaultMask, 200, 100, 120},
      {"sharpening wraps 600 to 88", kSharpen, 200, 150, 88},
      {"zero-sum mask divides by 1", kLaplace, 200, 150, 200},
      {"negative sums become 0", kLaplace, 100, 150, 0},
      {"all-zero mask turns black", Mask{}, 77, 200, 0},
      {"256 shows as 0", {0, 0, 0, 0, 3, 0, 0, 0, -2}, 100, 22, 0},
      {"300 shows as 44", {0, 0, 0, 0, 3, 0, 0, 0, -2}, 100, 0, 44},
  };
  for (const Case& c : cases) {
    std::vector rows(3, std::vector<PackedColor>(3, grey(c.surround)));
    rows[1][1] = grey(c.centre);
    WorkingImage image = makeWorkingImage(pictureOf(rows));
    Mathematical(image, c.mask, {});
    EXPECT_EQ(image.WorkImage.pixel(1, 1), grey(c.expected)) << c.name;
    EXPECT_EQ(image.WorkImage.pixel(0, 0), grey(c.surround)) << c.name << ": the frame keeps its colours";
    filter_test::expectCopiesAgree(image);
  }
}

// Random colour pictures against the 64-bit reference, with masks whose sums
// and products overflow 32 bits in either direction.
TEST(MaskFilter, MatchesTheWrappingArithmeticOnRandomPictures) {
  const std::int32_t p23 = 1 << 23;
  const std::vector<Mask> masks = {
      kDefaultMask,
      kLaplace,
      kSharpen,
      {1, 2, 1, 2, 4, 2, 1, 2, 1},
      {3, 0, 0, 0, 0, 0, 0, 0, 4},  // N = 7
      {2, 2, 2, 5, -3, 7, 9, 11, 13},
      {4, 4, -4, 1, 2, 3, 5, 6, 7},
      {5, -2, 8, -1, 6, 3, -7, 4, 9},
      {p23, p23, p23, p23, p23, p23, p23, p23, p23},
      {p23, -p23, 3 * p23, 5, p23 + 7, -1, 0, 2 * p23, 11},
      {-p23, -p23, -p23, -p23, 70 * p23, -p23, -p23, -p23, -p23},
      {1 << 28, 1 << 28, 1 << 28, 1 << 28, 1 << 28, 1 << 28, 1 << 28, -9, 12345},
      {std::numeric_limits<std::int32_t>::min(), 1, 2, 3, 4, 5, 6, 7, 8},
  };
  Random random(23);
  const Bitmap picture = filter_test::randomPicture(29, 17, random, filter_test::allLevels());
  for (const Mask& mask : masks) {
    WorkingImage image = makeWorkingImage(picture);
    Mathematical(image, mask, {});
    filter_test::expectSamePicture(image.DisplayImage, referenceMask(picture, mask));
    filter_test::expectCopiesAgree(image);
  }
}

TEST(MaskFilter, IndexedWorkImageGetsTheNearestColour) {
  std::vector<PackedColor> table;
  for (int level = 0; level < 256; level += 32) table.push_back(grey(level));
  Random random(3);
  const Bitmap colour = filter_test::randomPicture(9, 7, random, {0, 32, 64, 224});
  Bitmap picture(9, 7, PixelFormat::Indexed8, table);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) picture.setPixel(x, y, grey(redOf(colour.pixel(x, y))));

  WorkingImage image = makeWorkingImage(picture);
  Mathematical(image, kDefaultMask, {});
  const Bitmap exact = referenceMask(picture, kDefaultMask);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x)
      ASSERT_EQ(image.DisplayImage.pixel(x, y), picture.nearestStorable(exact.pixel(x, y))) << x << "," << y;
  filter_test::expectCopiesAgree(image);
}

}  // namespace
}  // namespace gradbin
