#include <gtest/gtest.h>

#include "image/working_image.h"

namespace gradbin {
namespace {

constexpr int kWidth = 4;
constexpr int kHeight = 5;

Bitmap stripes(PackedColor base) {
  Bitmap bitmap(kWidth, kHeight, PixelFormat::Rgb24);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) bitmap.setPixel(x, y, base + PackedColor(16 * y + x));
  }
  return bitmap;
}

WorkingImage openedImage() {
  WorkingImage image;
  image.CurrentFile = "rows.bmp";
  image.ImageWidth = kWidth;
  image.ImageHeight = kHeight;
  image.PixelGrid = PixelGrid(kWidth, kHeight);
  image.WorkImage = stripes(0x100000);
  image.DisplayImage = image.WorkImage;
  TransferGrid(image, GridDirection::Load);
  return image;
}

TEST(GridRows, LoadTouchesOnlyTheGivenRows) {
  WorkingImage image = openedImage();
  image.WorkImage = stripes(0x200000);
  loadGridRows(image, 1, 3);
  for (int y = 0; y < kHeight; ++y) {
    const std::int32_t expectedBlue = (y == 1 || y == 2) ? 0x20 : 0x10;
    EXPECT_EQ(image.PixelGrid[y][2].B, expectedBlue) << "row " << y;
    EXPECT_EQ(image.PixelGrid[y][2].R, 16 * y + 2);
  }
}

TEST(GridRows, StoreTouchesOnlyTheGivenRowsAndNotTheDisplay) {
  WorkingImage image = openedImage();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) image.PixelGrid[y][x] = {1, 2, 3};
  }
  storeGridRows(image, 3, 5);
  for (int y = 0; y < kHeight; ++y) {
    const PackedColor original = 0x100000 + PackedColor(16 * y);
    EXPECT_EQ(image.WorkImage.pixel(0, y), y >= 3 ? 0x030201u : original) << "row " << y;
    EXPECT_EQ(image.DisplayImage.pixel(0, y), original) << "row " << y;
  }
}

}  // namespace
}  // namespace gradbin
