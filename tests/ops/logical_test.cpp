#include "ops/logical.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter_test_support.h"
#include "ops/commands.h"

namespace gradbin {
namespace {

using filter_test::grey;
using filter_test::pictureOf;
using test::makeWorkingImage;

constexpr PackedColor kWhite = 0xFFFFFF;
constexpr PackedColor kBlack = 0;

// The rule's plain definition, on the grid of a freshly opened picture.
Bitmap referenceLogical(const Bitmap& picture) {
  WorkingImage image = makeWorkingImage(picture);
  plainLogical(image.PixelGrid, image.WorkImage);
  return image.WorkImage;
}

struct NeighbourhoodCase {
  std::string name;
  // 3x3 picture, 'x' = white, '.' = black; the centre is the pixel decided.
  std::vector<std::string> rows;
  PackedColor expected;
};

Bitmap pictureFromSketch(const std::vector<std::string>& rows) {
  std::vector<std::vector<PackedColor>> colours;
  for (const std::string& row : rows) {
    colours.emplace_back();
    for (char c : row) colours.back().push_back(c == 'x' ? kWhite : kBlack);
  }
  return pictureOf(colours);
}

TEST(LogicalFilter, DecidesTheCentreFromFacingPairs) {
  const std::vector<NeighbourhoodCase> cases = {
      {"isolated dot vanishes", {"...", ".x.", "..."}, kBlack},
      {"vertical gap closes", {".x.", "...", ".x."}, kWhite},
      {"horizontal gap closes", {"...", "x.x", "..."}, kWhite},
      {"L corner N and E stays black", {".x.", "..x", "..."}, kBlack},
      {"left column NW and SW", {"x..", "...", "x.."}, kWhite},
      {"right column NE and SE", {"..x", "...", "..x"}, kWhite},
      {"diagonal NW and SE", {"x..", "...", "..x"}, kWhite},
      {"anti-diagonal NE and SW", {"..x", "...", "x.."}, kWhite},
      {"top row only", {"xxx", ".x.", "..."}, kBlack},
      {"W and SW only", {"...", "x..", "x.."}, kBlack},
      {"N and SE only", {".x.", "...", "..x"}, kBlack},
      {"all black", {"...", "...", "..."}, kBlack},
      {"all set", {"xxx", "xxx", "xxx"}, kWhite},
      {"all set but the centre", {"xxx", "x.x", "xxx"}, kWhite},
  };
  for (const NeighbourhoodCase& c : cases) {
    WorkingImage image = makeWorkingImage(pictureFromSketch(c.rows));
    Logical(image, {});
    EXPECT_EQ(image.WorkImage.pixel(1, 1), c.expected) << c.name;
    filter_test::expectCopiesAgree(image);
  }
}

TEST(LogicalFilter, LooksAtTheRedChannelOnly) {
  const PackedColor cyan = packColor(0, 255, 255), darkRed = packColor(1, 0, 0);
  const PackedColor notSetRows[3][3] = {{0, cyan, 0}, {0, kWhite, 0}, {0, packColor(0, 9, 200), 0}};
  const PackedColor setRows[3][3] = {{0, darkRed, 0}, {0, 0, 0}, {0, packColor(7, 0, 0), 0}};
  for (const auto& [rows, expected] : {std::pair{&notSetRows, kBlack}, std::pair{&setRows, kWhite}}) {
    std::vector<std::vector<PackedColor>> colours;
    for (const auto& row : *rows) colours.emplace_back(std::begin(row), std::end(row));
    WorkingImage image = makeWorkingImage(pictureOf(colours));
    Logical(image, {});
    EXPECT_EQ(image.WorkImage.pixel(1, 1), expected);
    EXPECT_EQ(image.WorkImage.pixel(1, 0), colours[0][1]) << "the frame keeps its colours";
  }
}

TEST(LogicalFilter, UniformPicturesStayAsTheyAre) {
  for (const PackedColor colour : {kBlack, kWhite}) {
    const Bitmap uniform = pictureOf(std::vector(6, std::vector<PackedColor>(9, colour)));
    WorkingImage image = makeWorkingImage(uniform);
    Logical(image, {});
    filter_test::expectSamePicture(image.DisplayImage, uniform);
    filter_test::expectCopiesAgree(image);
  }
}

// Random colour pictures through every row-writing path: the interior becomes
// exactly black or white as the rule says, the frame keeps its colours.
TEST(LogicalFilter, MatchesTheRuleOnRandomPicturesInEveryFormat) {
  Random random(11);
  const std::vector<PackedColor> greys = {grey(0), grey(0x40), grey(0x80), grey(0xFF)};
  for (const auto& [width, height] : {std::pair{3, 3}, std::pair{4, 7}, std::pair{37, 23}}) {
    // Mostly black levels in red so that all pair patterns occur.
    const Bitmap colour = filter_test::randomPicture(width, height, random, {0, 0, 0, 1, 128, 255});
    for (const PixelFormat format : {PixelFormat::Rgb24, PixelFormat::Rgb32, PixelFormat::Indexed8}) {
      Bitmap picture(width, height, format,
                     format == PixelFormat::Indexed8 ? greys : std::vector<PackedColor>{});
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.setPixel(x, y, colour.pixel(x, y));
      WorkingImage image = makeWorkingImage(picture);
      Logical(image, {});
      filter_test::expectSamePicture(image.DisplayImage, referenceLogical(picture));
      filter_test::expectCopiesAgree(image);
    }
  }
}

}  // namespace
}  // namespace gradbin
