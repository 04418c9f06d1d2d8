#include "image/grey_plane.h"

#include <gtest/gtest.h>

#include <vector>

#include "image/plain_order.h"

namespace gradbin {
namespace {

WorkingImage openedImage(int width, int height, PixelFormat format, std::vector<PackedColor> table = {}) {
  WorkingImage image;
  image.CurrentFile = "plane.bmp";
  image.ImageWidth = width;
  image.ImageHeight = height;
  image.PixelGrid = PixelGrid(width, height);
  image.WorkImage = Bitmap(width, height, format, table);
  image.DisplayImage = image.WorkImage;
  TransferGrid(image, GridDirection::Load);
  return image;
}

// Every pixel takes its level in all three copies, in either order, and the
// gauge ends at 100; a palette picture stores the nearest colour it holds.
TEST(StoreGreyPlane, EveryCopyShowsTheLevels) {
  const std::vector<PackedColor> greys = {0x000000, 0x808080, 0xFFFFFF};
  for (const bool plain : {false, true}) {
    for (const PixelFormat format : {PixelFormat::Rgb24, PixelFormat::Indexed8}) {
      WorkingImage image =
          openedImage(7, 5, format, format == PixelFormat::Indexed8 ? greys : std::vector<PackedColor>{});
      std::vector<std::uint8_t> levels(7 * 5);
      for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = std::uint8_t(i * 7);
      std::vector<int> reported;
      {
        const bool was = plainOrder();
        setPlainOrder(plain);
        storeGreyPlane(image, levels.data(), [&](int percent) { reported.push_back(percent); });
        setPlainOrder(was);
      }
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
          const PackedColor grey = PackedColor(levels[std::size_t(y) * 7 + std::size_t(x)]) * 0x010101u;
          const PackedColor stored = image.WorkImage.nearestStorable(grey);
          const PixelRec p = image.PixelGrid[y][x];
          ASSERT_TRUE(p.R == p.G && p.G == p.B && PackedColor(p.R) * 0x010101u == grey) << x << "," << y;
          ASSERT_EQ(image.WorkImage.pixel(x, y), stored) << x << "," << y;
          ASSERT_EQ(image.DisplayImage.pixel(x, y), stored) << x << "," << y;
        }
      ASSERT_FALSE(reported.empty());
      EXPECT_EQ(reported.back(), 100);
    }
  }
}

}  // namespace
}  // namespace gradbin
