#include "ops/grey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ops/commands.h"
#include "ops_test_support.h"

namespace gradbin {
namespace {

__extension__ typedef __int128 Int128;

// An independent exact evaluation: each weight split by frexp into a 53-bit
// integer mantissa and a power of two, all three brought to the smallest power,
// summed in 128 bits and truncated toward zero.
class ExactGrey {
 public:
  ExactGrey() {
    const std::array<double, 3> weights{0.299, 0.567, 0.114};
    int exponents[3];
    for (int i = 0; i < 3; ++i) {
      const double fraction = std::frexp(weights[i], &exponents[i]);
      mantissas_[i] = static_cast<std::int64_t>(std::ldexp(fraction, 53));
      exponents[i] -= 53;
    }
    const int lowest = std::min({exponents[0], exponents[1], exponents[2]});
    shift_ = -lowest;
    for (int i = 0; i < 3; ++i) mantissas_[i] <<= (exponents[i] - lowest);
  }

  std::int32_t operator()(std::int32_t r, std::int32_t g, std::int32_t b) const {
    const Int128 sum = Int128(r) * mantissas_[0] + Int128(g) * mantissas_[1] + Int128(b) * mantissas_[2];
    const Int128 magnitude = (sum < 0 ? -sum : sum) >> shift_;
    return static_cast<std::int32_t>(sum < 0 ? -magnitude : magnitude);
  }

 private:
  std::int64_t mantissas_[3];
  int shift_ = 0;
};

struct GreyCase {
  int r, g, b, expected;
};

TEST(GreyLevel, KnownColoursIncludingSumsJustBelowAnInteger) {
  const GreyCase cases[] = {
      {255, 255, 255, 249}, {255, 0, 0, 76},      {0, 255, 0, 144},    {0, 0, 255, 29},
      {0, 0, 0, 0},         {50, 50, 50, 48},     {100, 100, 100, 97}, {150, 150, 150, 146},
      {200, 200, 200, 195}, {250, 250, 250, 244}, {0, 16, 52, 14},
  };
  for (const GreyCase& c : cases) {
    EXPECT_EQ(greyLevel(c.r, c.g, c.b), c.expected) << c.r << "," << c.g << "," << c.b;
    PixelGrid grid(1, 1);
    grid[0][0] = PixelRec{c.r, c.g, c.b};
    greyRow(grid.row(0), 1);
    const PixelRec grey = grid[0][0];
    EXPECT_EQ(grey.R, c.expected);
    EXPECT_EQ(grey.G, c.expected);
    EXPECT_EQ(grey.B, c.expected);
  }
}

TEST(GreyLevel, EveryColourMatchesAnIndependentExactSum) {
  const ExactGrey exact;
  PixelGrid row(256, 1);
  long mismatches = 0;
  for (int r = 0; r < 256; ++r) {
    for (int g = 0; g < 256; ++g) {
      for (int b = 0; b < 256; ++b) row[0][b] = PixelRec{r, g, b};
      greyRow(row.row(0), 256);
      for (int b = 0; b < 256; ++b) {
        const std::int32_t expected = exact(r, g, b);
        const PixelRec grey = row[0][b];
        if (grey.R != expected || grey.G != expected || grey.B != expected) {
          if (mismatches++ == 0) ADD_FAILURE() << "first mismatch at " << r << "," << g << "," << b;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(GreyLevel, ChannelsOutsideZeroTo255AreExactAndSafe) {
  const ExactGrey exact;
  const std::int32_t values[] = {INT32_MIN, INT32_MIN + 1, -65536, -256, -1, 0, 255, 256, 65535, INT32_MAX};
  for (const std::int32_t r : values) {
    for (const std::int32_t g : values) {
      for (const std::int32_t b : values) {
        ASSERT_EQ(greyLevel(r, g, b), exact(r, g, b)) << r << "," << g << "," << b;
      }
    }
  }
}

TEST(BlackAndWhite, TurnsEveryPixelGreyInAllThreeCopies) {
  const Bitmap picture = test::randomBitmap(37, 23, 5);
  WorkingImage image = test::makeWorkingImage(picture);
  BlackAndWhite(image, {});

  const ExactGrey exact;
  std::vector<PackedColor> expected;
  for (const PackedColor c : test::pixelsOf(picture)) {
    expected.push_back(PackedColor(exact(redOf(c), greenOf(c), blueOf(c))) * 0x010101u);
  }
  EXPECT_EQ(test::pixelsOf(image.WorkImage), expected);
  EXPECT_EQ(test::pixelsOf(image.DisplayImage), expected);
  EXPECT_EQ(test::gridColorsOf(image), expected);
}

TEST(BlackAndWhite, SecondRunDarkensAgain) {
  WorkingImage image = test::makeWorkingImage(test::solidBitmap(3, 2, packColor(250, 250, 250)));
  BlackAndWhite(image, {});
  BlackAndWhite(image, {});
  EXPECT_EQ(image.DisplayImage.pixel(2, 1), 239u * 0x010101u);  // 250 -> 244 -> 239
}

// The command stores each row as soon as it is grey; on a palette picture the
// stored colours snap to the palette, and the result must still be that of the
// whole grid pass followed by the store transfer.
TEST(BlackAndWhite, MatchesGridPassThenStoreOnPalettePicture) {
  const Bitmap picture = test::randomIndexedBitmap(19, 11, 8);
  WorkingImage expected = test::makeWorkingImage(picture);
  plainGrey(expected.PixelGrid);
  TransferGrid(expected, GridDirection::Store);

  WorkingImage image = test::makeWorkingImage(picture);
  BlackAndWhite(image, {});
  EXPECT_EQ(test::pixelsOf(image.WorkImage), test::pixelsOf(expected.WorkImage));
  EXPECT_EQ(test::pixelsOf(image.DisplayImage), test::pixelsOf(expected.DisplayImage));
  EXPECT_EQ(test::gridColorsOf(image), test::gridColorsOf(expected));
}

}  // namespace
}  // namespace gradbin
