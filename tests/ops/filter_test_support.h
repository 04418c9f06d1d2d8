#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "image/working_image.h"
#include "ops_test_support.h"
#include "platform/bitmap.h"
#include "platform/random.h"

// Pictures and checks for the filter tests; opening a picture by hand is
// test::makeWorkingImage.
namespace gradbin::filter_test {

// A true-colour picture from rows of packed colours, top row first.
inline Bitmap pictureOf(const std::vector<std::vector<PackedColor>>& rows,
                        PixelFormat format = PixelFormat::Rgb24) {
  const int height = static_cast<int>(rows.size());
  const int width = height > 0 ? static_cast<int>(rows[0].size()) : 0;
  Bitmap picture(width, height, format);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.setPixel(x, y, rows[y][x]);
  return picture;
}

inline PackedColor grey(int level) { return packColor(level, level, level); }

// Every channel drawn from `levels` (e.g. {0, 255} for black and white).
inline Bitmap randomPicture(int width, int height, Random& random, const std::vector<int>& levels) {
  Bitmap picture(width, height, PixelFormat::Rgb24);
  const auto count = static_cast<std::int32_t>(levels.size());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int r = levels[random.random(count)], g = levels[random.random(count)],
                b = levels[random.random(count)];
      picture.setPixel(x, y, packColor(r, g, b));
    }
  return picture;
}

inline std::vector<int> allLevels() {
  std::vector<int> levels(256);
  for (int v = 0; v < 256; ++v) levels[v] = v;
  return levels;
}

inline PackedColor colourAt(const WorkingImage& image, int x, int y) {
  const PixelRec& p = image.PixelGrid[y][x];
  return packColor(p.R, p.G, p.B);
}

// After a command the grid, the work image and the display hold one picture.
inline void expectCopiesAgree(const WorkingImage& image) {
  for (int y = 0; y < image.ImageHeight; ++y)
    for (int x = 0; x < image.ImageWidth; ++x) {
      const PixelRec& p = image.PixelGrid[y][x];
      ASSERT_EQ(image.WorkImage.pixel(x, y), PackedColor(p.R + 256 * p.G + 65536 * p.B)) << x << "," << y;
      ASSERT_EQ(image.DisplayImage.pixel(x, y), image.WorkImage.pixel(x, y)) << x << "," << y;
    }
}

inline void expectSamePicture(const Bitmap& actual, const Bitmap& expected) {
  ASSERT_EQ(actual.width(), expected.width());
  ASSERT_EQ(actual.height(), expected.height());
  for (int y = 0; y < expected.height(); ++y)
    for (int x = 0; x < expected.width(); ++x)
      ASSERT_EQ(actual.pixel(x, y), expected.pixel(x, y)) << "at " << x << "," << y;
}

}  // namespace gradbin::filter_test
