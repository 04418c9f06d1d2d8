// Every command, run fast (its kernels through the row pipeline, on as many
// threads as ctest gives) and in the plain order (its plain reference, the
// whole pass, then the transfers), must leave the same three copies; and the
// same work image and grid when there is no display image.

#include "image/plain_order.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ops/commands.h"
#include "ops_test_support.h"

namespace gradbin {
namespace {

struct CommandCase {
  std::string name;
  std::function<void(WorkingImage&)> run;
};

std::vector<CommandCase> commands() {
  return {
      {"grey", [](WorkingImage& image) { BlackAndWhite(image, {}); }},
      {"binarize", [](WorkingImage& image) { Binarize(image, 100, {}); }},
      {"invert", [](WorkingImage& image) { Invert(image, {}); }},
      {"logical", [](WorkingImage& image) { Logical(image, {}); }},
      {"mask",
       [](WorkingImage& image) {
         Mathematical(image, {1, 2, 1, 2, 4, 2, 1, 2, 1}, {});
       }},
      {"sharpen",
       [](WorkingImage& image) {
         Mathematical(image, {-1, -1, -1, -1, 9, -1, -1, -1, -1}, {});
       }},
      {"median", [](WorkingImage& image) { MedianFilter(image, {}); }},
  };
}

struct PictureCase {
  std::string name;
  Bitmap picture;
};

std::vector<PictureCase> pictures() {
  Bitmap rgb32(41, 13, PixelFormat::Rgb32);
  const Bitmap colours = test::randomBitmap(41, 13, 11);
  for (int y = 0; y < rgb32.height(); ++y)
    for (int x = 0; x < rgb32.width(); ++x) rgb32.setPixel(x, y, colours.pixel(x, y));
  return {
      {"24-bit wide", test::randomBitmap(1100, 9, 3)},
      {"24-bit odd", test::randomBitmap(37, 23, 5)},
      {"32-bit", rgb32},
      {"8-bit palette", test::randomIndexedBitmap(53, 17, 8)},
      {"no interior", test::randomBitmap(2, 7, 2)},
  };
}

TEST(PlainOrder, EveryCommandGivesWhatItsPlainReferenceGives) {
  for (const CommandCase& command : commands()) {
    for (const PictureCase& picture : pictures()) {
      WorkingImage fast = test::makeWorkingImage(picture.picture);
      command.run(fast);
      WorkingImage plain = test::makeWorkingImage(picture.picture);
      {
        PlainOrderScope plainOrder;
        command.run(plain);
      }
      const std::string what = command.name + " on " + picture.name;
      EXPECT_EQ(test::pixelsOf(fast.WorkImage), test::pixelsOf(plain.WorkImage)) << what;
      EXPECT_EQ(test::pixelsOf(fast.DisplayImage), test::pixelsOf(plain.DisplayImage)) << what;
      EXPECT_EQ(test::gridColorsOf(fast), test::gridColorsOf(plain)) << what;
    }
  }
}

// A batch run opens pictures without a display image: every command must
// leave the work image and the grid as it does with one.
TEST(NoDisplayImage, EveryCommandGivesTheSameWorkImageAndGrid) {
  for (const CommandCase& command : commands()) {
    for (const PictureCase& picture : pictures()) {
      WorkingImage shown = test::makeWorkingImage(picture.picture);
      command.run(shown);
      WorkingImage batch = test::makeWorkingImage(picture.picture);
      batch.DisplayImage = Bitmap();
      command.run(batch);
      const std::string what = command.name + " on " + picture.name;
      EXPECT_TRUE(batch.DisplayImage.empty()) << what;
      EXPECT_EQ(test::pixelsOf(batch.WorkImage), test::pixelsOf(shown.DisplayImage)) << what;
      EXPECT_EQ(test::gridColorsOf(batch), test::gridColorsOf(shown)) << what;
    }
  }
}

}  // namespace
}  // namespace gradbin
