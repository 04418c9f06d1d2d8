#include <gtest/gtest.h>

#include <cstring>

#include "image/working_image.h"

namespace gradbin {
namespace {

WorkingImage imageOf(const Bitmap& picture) {
  WorkingImage image;
  image.CurrentFile = "picture.bmp";
  image.ImageWidth = picture.width();
  image.ImageHeight = picture.height();
  image.PixelGrid = PixelGrid(picture.width(), picture.height());
  image.WorkImage = picture;
  image.DisplayImage = picture;
  TransferGrid(image, GridDirection::Load);
  return image;
}

Bitmap pattern(int w, int h, PixelFormat format) {
  Bitmap b(w, h, format);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.setPixel(x, y, packColor(x * 37 + y, y * 11 + 3, (x ^ y) * 5));
  return b;
}

TEST(TransferGrid, LoadSplitsThePackedColour) {
  Bitmap b(1, 1, PixelFormat::Rgb24);
  b.setPixel(0, 0, 0x00123456);
  WorkingImage image = imageOf(b);
  EXPECT_EQ(image.PixelGrid[0][0].R, 0x56);
  EXPECT_EQ(image.PixelGrid[0][0].G, 0x34);
  EXPECT_EQ(image.PixelGrid[0][0].B, 0x12);
}

TEST(TransferGrid, LoadThenStoreKeepsATrueColourPicture) {
  for (PixelFormat format : {PixelFormat::Rgb24, PixelFormat::Rgb32}) {
    const Bitmap original = pattern(7, 5, format);
    WorkingImage image = imageOf(original);
    TransferGrid(image, GridDirection::Store);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) {
        EXPECT_EQ(image.WorkImage.pixel(x, y), original.pixel(x, y));
        EXPECT_EQ(image.DisplayImage.pixel(x, y), original.pixel(x, y));
      }
  }
}

TEST(TransferGrid, GridRowsAreTopDown) {
  const Bitmap original = pattern(3, 4, PixelFormat::Rgb24);
  WorkingImage image = imageOf(original);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 3; ++x) {
      const PixelRec& p = image.PixelGrid[y][x];
      EXPECT_EQ(packColor(p.R, p.G, p.B), original.pixel(x, y));
    }
}

TEST(TransferGrid, StoreReachesTheDisplayInEveryFormat) {
  const std::vector<PackedColor> greys = {0x000000, 0x808080, 0xFFFFFF};
  Bitmap indexed(2, 1, PixelFormat::Indexed8, greys);
  WorkingImage image = imageOf(indexed);
  image.PixelGrid[0][0] = PixelRec{250, 250, 250};
  image.PixelGrid[0][1] = PixelRec{120, 130, 140};
  TransferGrid(image, GridDirection::Store);
  EXPECT_EQ(image.DisplayImage.pixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(image.DisplayImage.pixel(1, 0), 0x808080u);
  EXPECT_EQ(image.DisplayImage.format(), PixelFormat::Indexed8);

  Bitmap sixteen(1, 1, PixelFormat::BitFields16, {}, kMasks555);
  WorkingImage image16 = imageOf(sixteen);
  image16.PixelGrid[0][0] = PixelRec{0xFF, 0x87, 0x0F};
  TransferGrid(image16, GridDirection::Store);
  EXPECT_EQ(image16.DisplayImage.pixel(0, 0), packColor(0xFF, 0x84, 0x08));
}

// Channels are levels 0..255 between commands, so the grid keeps each as a
// byte, blue first like a 24-bit row, and R + 256*G + 65536*B is the packed
// colour of those bytes.
TEST(TransferGrid, GridKeepsEachChannelAsAByteInTheOrderOfA24BitRow) {
  WorkingImage image = imageOf(pattern(4, 3, PixelFormat::Rgb24));
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(std::memcmp(image.PixelGrid.row(y), image.WorkImage.row(y), 4 * 3), 0) << "row " << y;
  }
  image.PixelGrid[1][2] = PixelRec{0x56, 0x34, 0x12};
  TransferGrid(image, GridDirection::Store);
  EXPECT_EQ(image.WorkImage.pixel(2, 1), 0x123456u);
}

TEST(CopyImage, CopiesBetweenWorkAndDisplay) {
  WorkingImage image = imageOf(pattern(4, 3, PixelFormat::Rgb24));
  image.WorkImage.setPixel(2, 1, 0xABCDEF);
  CopyImage(image, CopyDirection::ToDisplay);
  EXPECT_EQ(image.DisplayImage.pixel(2, 1), 0xABCDEFu);
  image.DisplayImage.setPixel(0, 0, 0x010203);
  CopyImage(image, CopyDirection::ToWork);
  EXPECT_EQ(image.WorkImage.pixel(0, 0), 0x010203u);
}

TEST(CopyImage, KeepsTheFileBytesOnlyWhileTheSourceIsUnchanged) {
  Bitmap picture = pattern(2, 2, PixelFormat::Rgb24);
  picture.origin().originalBytes = {'B', 'M'};
  WorkingImage image = imageOf(picture);
  CopyImage(image, CopyDirection::ToDisplay);
  EXPECT_FALSE(image.DisplayImage.origin().originalBytes.empty());
  TransferGrid(image, GridDirection::Store);
  EXPECT_TRUE(image.DisplayImage.origin().originalBytes.empty());
}

TEST(TransferGrid, EmptyPictureIsNoWork) {
  WorkingImage image = imageOf(Bitmap(0, 0, PixelFormat::Rgb24));
  TransferGrid(image, GridDirection::Store);
  TransferGrid(image, GridDirection::Load);
  EXPECT_TRUE(image.DisplayImage.empty());
}

}  // namespace
}  // namespace gradbin
