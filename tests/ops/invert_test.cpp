#include "ops/invert.h"

#include <gtest/gtest.h>

#include <climits>

#include "ops/commands.h"
#include "ops_test_support.h"

namespace gradbin {
namespace {

bool onFrame(int x, int y, int width, int height) {
  return x == 0 || y == 0 || x == width - 1 || y == height - 1;
}

TEST(Invert, InvertsTheInteriorAndLeavesTheFrame) {
  const Bitmap picture = test::randomBitmap(9, 6, 21);
  WorkingImage image = test::makeWorkingImage(picture);
  Invert(image, {});
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 9; ++x) {
      const PackedColor before = picture.pixel(x, y);
      const PackedColor expected = onFrame(x, y, 9, 6) ? before : before ^ 0xFFFFFFu;
      ASSERT_EQ(image.DisplayImage.pixel(x, y), expected) << x << "," << y;
      ASSERT_EQ(image.WorkImage.pixel(x, y), expected);
    }
  }
  EXPECT_EQ(test::gridColorsOf(image), test::pixelsOf(image.WorkImage));
}

TEST(Invert, TwiceRestoresThePicture) {
  const Bitmap picture = test::randomBitmap(13, 8, 3);
  WorkingImage image = test::makeWorkingImage(picture);
  Invert(image, {});
  Invert(image, {});
  EXPECT_EQ(test::pixelsOf(image.DisplayImage), test::pixelsOf(picture));
  EXPECT_EQ(test::gridColorsOf(image), test::pixelsOf(picture));
}

TEST(Invert, PicturesWithoutInteriorStayUnchanged) {
  const int sizes[][2] = {{1, 1}, {2, 2}, {2, 7}, {7, 2}, {1, 5}, {5, 1}};
  for (const auto& size : sizes) {
    const Bitmap picture = test::randomBitmap(size[0], size[1], 4);
    WorkingImage image = test::makeWorkingImage(picture);
    test::ProgressRecorder progress;
    Invert(image, progress.fn());
    EXPECT_EQ(test::pixelsOf(image.DisplayImage), test::pixelsOf(picture)) << size[0] << "x" << size[1];
    EXPECT_TRUE(progress.values.empty());
  }
}

// The grid is reloaded from what the display shows before inverting, so
// whatever the grid held is discarded.
TEST(Invert, StartsFromTheDisplayedPicture) {
  const Bitmap picture = test::randomBitmap(5, 4, 11);
  WorkingImage image = test::makeWorkingImage(picture);
  image.WorkImage = test::solidBitmap(5, 4, 0x123456);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) image.PixelGrid[y][x] = {7, 100, 3};
  }
  Invert(image, {});
  Invert(image, {});
  EXPECT_EQ(test::pixelsOf(image.WorkImage), test::pixelsOf(picture));
  EXPECT_EQ(test::pixelsOf(image.DisplayImage), test::pixelsOf(picture));
}

// Loading, inverting and storing row by row must give what the three
// whole-picture passes give: where stored colours snap to a palette, and where
// a 24-bit row is inverted in its bytes.
TEST(Invert, MatchesThePassesInTurn) {
  for (const Bitmap& picture : {test::randomIndexedBitmap(12, 9, 6), test::randomBitmap(12, 9, 6)}) {
    WorkingImage expected = test::makeWorkingImage(picture);
    CopyImage(expected, CopyDirection::ToWork);
    TransferGrid(expected, GridDirection::Load);
    for (int y = 1; y < expected.ImageHeight - 1; ++y)
      invertPixels(expected.PixelGrid.row(y), 1, expected.ImageWidth - 1);
    TransferGrid(expected, GridDirection::Store);

    WorkingImage image = test::makeWorkingImage(picture);
    Invert(image, {});
    const int format = int(picture.format());
    EXPECT_EQ(test::pixelsOf(image.WorkImage), test::pixelsOf(expected.WorkImage)) << format;
    EXPECT_EQ(test::pixelsOf(image.DisplayImage), test::pixelsOf(expected.DisplayImage)) << format;
    EXPECT_EQ(test::gridColorsOf(image), test::gridColorsOf(expected)) << format;
  }
}

TEST(InvertPixels, InvertsOnlyTheGivenPixels) {
  PixelGrid grid(3, 1);
  grid[0][0] = PixelRec{1, 2, 3};
  grid[0][1] = PixelRec{0, 255, 100};
  grid[0][2] = PixelRec{4, 5, 6};
  invertPixels(grid.row(0), 1, 2);
  const PixelRec first = grid[0][0], inverted = grid[0][1], last = grid[0][2];
  EXPECT_TRUE(first.R == 1 && first.G == 2 && first.B == 3);
  EXPECT_TRUE(inverted.R == 255 && inverted.G == 0 && inverted.B == 155);
  EXPECT_TRUE(last.R == 4 && last.G == 5 && last.B == 6);
}

}  // namespace
}  // namespace gradbin
