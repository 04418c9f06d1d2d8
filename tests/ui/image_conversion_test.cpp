#include "ui/image_conversion.h"

#include <gtest/gtest.h>

#include "ui_test_support.h"

namespace gradbin::ui {
namespace {

std::vector<PackedColor> greyTable(int size) {
  std::vector<PackedColor> table;
  for (int i = 0; i < size; ++i) table.push_back(packColor(i * 255 / (size - 1), i * 255 / (size - 1), 0));
  return table;
}

// Odd widths leave padding at the end of each bitmap row that must not shift
// the next row.
TEST(ImageConversion, EveryFormatShowsTheBitmapsColours) {
  const struct {
    const char* name;
    PixelFormat format;
    std::vector<PackedColor> table;
  } formats[] = {
      {"Rgb24", PixelFormat::Rgb24, {}},
      {"Rgb32", PixelFormat::Rgb32, {}},
      {"Indexed8", PixelFormat::Indexed8, greyTable(256)},
      {"Indexed4", PixelFormat::Indexed4, greyTable(16)},
      {"BitFields16", PixelFormat::BitFields16, {}},
  };
  for (const auto& f : formats) {
    SCOPED_TRACE(f.name);
    Bitmap bitmap(7, 5, f.format, f.table);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 7; ++x) bitmap.setPixel(x, y, test::patternColor(x, y));
    }
    const QImage image = toQImage(bitmap);
    ASSERT_EQ(image.size(), QSize(7, 5));
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 7; ++x) {
        const PackedColor c = bitmap.pixel(x, y);
        ASSERT_EQ(image.pixel(x, y), qRgb(redOf(c), greenOf(c), blueOf(c))) << x << "," << y;
      }
    }
  }
}

TEST(ImageConversion, EmptyBitmapGivesNullImage) {
  EXPECT_TRUE(toQImage(Bitmap()).isNull());
  QImage shown = toQImage(test::makePicture(3, 3, test::patternColor));
  convertInto(Bitmap(), shown);
  EXPECT_TRUE(shown.isNull());
}

// Converting into the image already shown reuses its memory, but never
// changes a copy that someone else still holds.
TEST(ImageConversion, ConvertIntoReusesTheImageButNotItsCopies) {
  const Bitmap first = test::makePicture(9, 4, test::patternColor);
  const Bitmap second = test::makePicture(9, 4, [](int x, int y) { return test::patternColor(y, x); });
  QImage shown = toQImage(first);
  const uchar* memory = shown.constBits();

  convertInto(second, shown);
  EXPECT_EQ(shown.constBits(), memory);
  EXPECT_EQ(shown, toQImage(second));

  const QImage held = shown;
  convertInto(first, shown);
  EXPECT_EQ(held, toQImage(second));
  EXPECT_EQ(shown, toQImage(first));

  convertInto(test::makePicture(5, 6, test::patternColor), shown);
  EXPECT_EQ(shown.size(), QSize(5, 6));
}

}  // namespace
}  // namespace gradbin::ui
