// The grey closing against its definition: the smallest, over the window
// around a pixel, of the largest level in the window around each of those
// pixels, both windows cut at the picture's borders.
#include "ops/binarization/grey_closing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/random.h"

namespace gradbin {
namespace {

std::vector<std::uint8_t> plainExtremes(const std::vector<std::uint8_t>& plane, int width, int height,
                                        int window, bool largest) {
  const int before = window / 2, after = window - 1 - before;
  std::vector<std::uint8_t> result(plane.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int extreme = largest ? 0 : 255;
      for (int ny = std::max(0, y - before); ny <= std::min(height - 1, y + after); ++ny) {
        for (int nx = std::max(0, x - before); nx <= std::min(width - 1, x + after); ++nx) {
          const int level = plane[std::size_t(ny) * width + nx];
          extreme = largest ? std::max(extreme, level) : std::min(extreme, level);
        }
      }
      result[std::size_t(y) * width + x] = std::uint8_t(extreme);
    }
  }
  return result;
}

// Sizes around the strips the columns are taken in (128 wide) and around the
// window; odd and even windows, windows of a power of two and larger than
// the picture, where every pixel sees the whole picture.
TEST(GreyClosing, MatchesTheLargestThenSmallestOverTheCutWindow) {
  struct Size {
    int width, height;
  };
  const Size sizes[] = {{1, 1}, {1, 17}, {23, 1}, {37, 29}, {130, 11}, {257, 6}};
  Random random(11);
  for (const Size size : sizes) {
    std::vector<std::uint8_t> plane(std::size_t(size.width) * size.height);
    for (auto& level : plane) level = std::uint8_t(random.next());
    for (const int window : {1, 2, 3, 4, 5, 8, 9, 16, 31, 64, 300}) {
      const std::vector<std::uint8_t> expected =
          plainExtremes(plainExtremes(plane, size.width, size.height, window, true), size.width, size.height,
                        window, false);
      EXPECT_EQ(greyClosing(plane.data(), size.width, size.height, window), expected)
          << size.width << " x " << size.height << ", window " << window;
    }
  }
}

}  // namespace
}  // namespace gradbin
