#include "ops/median.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "filter_test_support.h"
#include "ops/commands.h"

namespace gradbin {
namespace {

using filter_test::grey;
using filter_test::pictureOf;
using test::makeWorkingImage;

void expectSameGrid(const PixelGrid& actual, const PixelGrid& expected, const std::string& what) {
  for (int y = 0; y < expected.height(); ++y)
    for (int x = 0; x < expected.width(); ++x) {
      const PixelRec &a = actual[y][x], &e = expected[y][x];
      ASSERT_TRUE(a.R == e.R && a.G == e.G && a.B == e.B)
          << what << " at " << x << "," << y << ": (" << a.R << "," << a.G << "," << a.B << ") instead of ("
          << e.R << "," << e.G << "," << e.B << ")";
    }
}

PixelGrid copyOf(const PixelGrid& grid) {
  PixelGrid copy(grid.width(), grid.height());
  for (int y = 0; y < grid.height(); ++y)
    for (int x = 0; x < grid.width(); ++x) copy[y][x] = grid[y][x];
  return copy;
}

TEST(MedianFilter, SinglePixelNeighbourhoods) {
  const PackedColor red10 = packColor(10, 0, 0), blue90 = packColor(0, 0, 90);
  struct Case {
    std::string name;
    PackedColor centre, surround;
    int surroundingRed10;  // how many of the eight neighbours are red10 instead of `surround`
    PackedColor expected;
  };
  const std::vector<Case> cases = {
      {"white dot on black vanishes", grey(255), grey(0), 0, grey(0)},
      {"black dot on white vanishes", grey(0), grey(255), 0, grey(255)},
      {"five red10 against four blue90", red10, blue90, 4, red10},
      {"four red10 against five blue90", red10, blue90, 3, blue90},
      {"channels are sorted apart", packColor(10, 200, 0), packColor(0, 100, 90), 4, packColor(10, 100, 0)},
  };
  for (const Case& c : cases) {
    std::vector rows(3, std::vector<PackedColor>(3, c.surround));
    rows[1][1] = c.centre;
    const std::pair<int, int> order[8] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    for (int k = 0; k < c.surroundingRed10; ++k) rows[order[k].second][order[k].first] = red10;
    WorkingImage image = makeWorkingImage(pictureOf(rows));
    MedianFilter(image, {});
    EXPECT_EQ(image.DisplayImage.pixel(1, 1), c.expected) << c.name;
    filter_test::expectCopiesAgree(image);
  }
}

TEST(MedianFilter, UsesTheAlreadyFilteredNeighbours) {
  const std::vector<std::vector<int>> levels = {{0, 0, 255, 255}, {255, 0, 255, 0}, {255, 255, 0, 0}};
  std::vector<std::vector<PackedColor>> rows;
  for (const auto& row : levels) {
    rows.emplace_back();
    for (int level : row) rows.back().push_back(grey(level));
  }
  WorkingImage image = makeWorkingImage(pictureOf(rows));
  MedianFilter(image, {});
  const int expected[4] = {255, 255, 255, 0};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(image.DisplayImage.pixel(x, 1), grey(expected[x])) << "column " << x;
  filter_test::expectCopiesAgree(image);
}

TEST(MedianFilter, PicturesWithoutInteriorStayAsTheyAre) {
  Random random(8);
  for (const auto& [width, height] :
       {std::pair{1, 1}, std::pair{2, 2}, std::pair{2, 9}, std::pair{9, 2}, std::pair{1, 5}}) {
    const Bitmap picture = filter_test::randomPicture(width, height, random, filter_test::allLevels());
    WorkingImage image = makeWorkingImage(picture);
    MedianFilter(image, {});
    filter_test::expectSamePicture(image.DisplayImage, picture);
    filter_test::expectCopiesAgree(image);
  }
}

// The command stores and shows each part of a row as the pass lets go of it,
// from several threads on a wide picture: it must give what the pass followed
// by the store transfer gives, in formats whose pixels have bytes of their
// own and in one whose pixels share bytes.
TEST(MedianFilter, CommandGivesThePassThenTheStore) {
  std::vector<PackedColor> palette;
  for (int i = 0; i < 16; ++i) palette.push_back(packColor(i * 16, 255 - i * 16, (i * 53) % 256));
  Bitmap fourBit(1100, 7, PixelFormat::Indexed4, palette);
  Random random(5);
  for (int y = 0; y < fourBit.height(); ++y)
    for (int x = 0; x < fourBit.width(); ++x) fourBit.setPixel(x, y, palette[random.random(16)]);

  for (const Bitmap& picture :
       {test::randomBitmap(1100, 7, 3), test::randomIndexedBitmap(1100, 7, 4), fourBit}) {
    WorkingImage expected = makeWorkingImage(picture);
    applyMedianFilter(expected.PixelGrid, {});
    TransferGrid(expected, GridDirection::Store);

    WorkingImage image = makeWorkingImage(picture);
    MedianFilter(image, {});
    const int format = int(picture.format());
    EXPECT_EQ(test::pixelsOf(image.WorkImage), test::pixelsOf(expected.WorkImage)) << format;
    EXPECT_EQ(test::pixelsOf(image.DisplayImage), test::pixelsOf(expected.DisplayImage)) << format;
    EXPECT_EQ(test::gridColorsOf(image), test::gridColorsOf(expected)) << format;
  }
}

// The fast filter against the exchange sort, on grids with every level and
// with few levels (ties everywhere).
TEST(MedianFilter, MatchesTheExchangeSortOnRandomGrids) {
  struct Range {
    std::string name;
    std::vector<std::int32_t> values;
  };
  std::vector<std::int32_t> every(256);
  for (int v = 0; v < 256; ++v) every[v] = v;
  const std::vector<Range> ranges = {
      {"0..255", every}, {"0 and 255", {0, 255}}, {"0..2", {0, 1, 2}}, {"one level", {7}}};
  Random random(42);
  for (const Range& range : ranges)
    for (const auto& [width, height] :
         {std::pair{3, 3}, std::pair{4, 3}, std::pair{3, 8}, std::pair{7, 4}, std::pair{8, 4},
          std::pair{9, 3}, std::pair{41, 19}, std::pair{2103, 11}}) {
      PixelGrid grid(width, height);
      const auto draw = [&] {
        return range.values[random.random(static_cast<std::int32_t>(range.values.size()))];
      };
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) grid[y][x] = PixelRec{draw(), draw(), draw()};
      PixelGrid expected = copyOf(grid);
      plainMedian(expected);
      applyMedianFilter(grid, {});
      expectSameGrid(grid, expected, range.name + " " + std::to_string(width) + "x" + std::to_string(height));
    }
}

}  // namespace
}  // namespace gradbin
