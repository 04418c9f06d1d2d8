#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ops/page/components.h"
#include "ops/operations.h"
#include "ops/page/despeckle.h"
#include "ops/page/page_arguments.h"
#include "page_test_support.h"
#include "platform/error.h"
#include "platform/random.h"

namespace gradbin {
namespace {

// Ink planes drawn as text: '#' ink, '.' background.
BytePlane inkOf(const std::vector<std::string>& rows) {
  BytePlane plane(int(rows[0].size()), int(rows.size()));
  for (int y = 0; y < plane.height; ++y)
    for (int x = 0; x < plane.width; ++x) plane.row(y)[x] = rows[std::size_t(y)][std::size_t(x)] == '#';
  return plane;
}

std::vector<std::string> textOf(const BytePlane& plane) {
  std::vector<std::string> rows;
  for (int y = 0; y < plane.height; ++y) {
    std::string row;
    for (int x = 0; x < plane.width; ++x) row += plane.at(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

struct DespeckleCase {
  const char* name;
  int size;
  std::vector<std::string> before;
  std::vector<std::string> after;
};

void PrintTo(const DespeckleCase& c, std::ostream* os) { *os << c.name; }

class DespeckleInk : public testing::TestWithParam<DespeckleCase> {};

TEST_P(DespeckleInk, RemovesSmallSpecksAndFillsSmallHoles) {
  BytePlane ink = inkOf(GetParam().before);
  despeckleInk(ink, GetParam().size);
  EXPECT_EQ(textOf(ink), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, DespeckleInk,
    testing::Values(DespeckleCase{"SpeckOfThreeGoesDotOfTenStays",
                                  4,
                                  {"..........", ".##...###.", "..#...###.", "......####", ".........."},
                                  {"..........", "......###.", "......###.", "......####", ".........."}},
                    // Corners join ink: the diagonal is one component of three pixels.
                    DespeckleCase{"DiagonalNeighboursAreOneSpeck",
                                  2,
                                  {"#....", ".#...", "..#..", "....."},
                                  {"#....", ".#...", "..#..", "....."}},
                    DespeckleCase{"SmallHoleFilledLargerHoleKept",
                                  2,
                                  {"#####.######", "#..##.#...##", "#####.#...##", "......######"},
                                  {"#####.######", "#####.#...##", "#####.#...##", "......######"}},
                    // Background meets only at corners between the inks: a hole of one
                    // pixel each, not one of two; background at the frame is no hole.
                    DespeckleCase{"HolesAreFourConnectedAndNeverReachTheFrame",
                                  1,
                                  {"####.", "#.###", "##.##", "#####"},
                                  {"####.", "#####", "#####", "#####"}},
                    // The dot in the 'o' goes first, so the hole it leaves is larger
                    // than the size and stays a hole.
                    DespeckleCase{"ASpeckInsideAHoleLeavesTheHoleOpen",
                                  1,
                                  {"#####", "#...#", "#.#.#", "#...#", "#####"},
                                  {"#####", "#...#", "#...#", "#...#", "#####"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DespeckleSize, IsAboutATenthAndAHalfMillimetreSquareAtTheResolution) {
  EXPECT_EQ(defaultSpeckSize(Resolution{}), 4);
  EXPECT_EQ(defaultSpeckSize(Resolution{300, 0}), 4);
  EXPECT_EQ(defaultSpeckSize(Resolution{300, 300}), 3);
  EXPECT_EQ(defaultSpeckSize(Resolution{600, 600}), 13);
  EXPECT_EQ(defaultSpeckSize(Resolution{100, 100}), 1);
  EXPECT_EQ(defaultSpeckSize(Resolution{1200, 600}), 25);
}

// The window's item offers the size the command line would take for the
// picture in work: what its resolution says, not the 300-dpi size.
TEST(DespeckleSize, TheWindowOffersThePicturesOwn) {
  const Question& question = *findOperation("despeckle")->entries.front().question;
  ASSERT_NE(question.offerFor, nullptr);
  for (const Resolution resolution : {Resolution{}, Resolution{300, 300}, Resolution{600, 600}}) {
    Bitmap picture(4, 4, PixelFormat::Rgb24);
    picture.setResolution(resolution);
    EXPECT_EQ(question.offerFor(picture), defaultSpeckSize(resolution)) << resolution.x;
  }
}

TEST(DespeckleSettingsText, ReadsTheSizeAndNamesWhatDoesNotFit) {
  EXPECT_EQ(parseDespeckleSettings("despeckle").size, 0);
  EXPECT_EQ(parseDespeckleSettings("despeckle:size=7").size, 7);
  for (const char* bad : {"despeckle:size=0", "despeckle:size=2.5", "despeckle:sise=3", "despeckle:size",
                          "despeckle:size=x", "despeckle:size=", "despeck"}) {
    EXPECT_THROW(parseDespeckleSettings(bad), BadPageArgument) << bad;
  }
  try {
    parseDespeckleSettings("despeckle:size=2.5");
  } catch (const BadPageArgument& e) {
    EXPECT_NE(std::string(e.what()).find("'2.5'"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("'size'"), std::string::npos) << e.what();
  }
}

TEST(DespeckleCommand, CleansABlackAndWhitePictureInItsOwnFormat) {
  BytePlane page = test::filledPlane(40, 30, 255);
  test::fillRect(page, 5, 5, 15, 15, 0);  // a blot with a hole of four
  test::fillRect(page, 9, 9, 11, 11, 255);
  test::fillRect(page, 30, 20, 32, 21, 0);  // a speck of two
  Bitmap bitmap = test::bitmapOfPlane(page, PixelFormat::Indexed1);
  bitmap.setResolution(Resolution{600, 600});  // size 13
  WorkingImage image = test::makeWorkingImage(bitmap);
  test::ProgressRecorder progress;
  Despeckle(image, {}, progress.fn());
  EXPECT_EQ(image.WorkImage.format(), PixelFormat::Indexed1);
  test::expectCopiesAgree(image);
  BytePlane expected = test::filledPlane(40, 30, 255);
  test::fillRect(expected, 5, 5, 15, 15, 0);
  EXPECT_EQ(test::redPlaneOf(image).bytes, expected.bytes);
  EXPECT_EQ(progress.values.back(), 100);
}

TEST(DespeckleCommand, RefusesAPictureThatIsNotBlackAndWhiteAndLeavesIt) {
  BytePlane page = test::filledPlane(20, 10, 255);
  test::fillRect(page, 3, 3, 4, 4, 0);
  page.row(8)[8] = 128;
  WorkingImage image = test::pageOf(page);
  const auto before = test::gridColorsOf(image);
  try {
    Despeckle(image, {}, {});
    ADD_FAILURE() << "not refused";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::PageStepRefused);
  }
  EXPECT_EQ(test::gridColorsOf(image), before);
  WorkingImage none;
  Despeckle(none, {}, {});
}

TEST(Components, CountPixelsAndSeeTheFrame) {
  const BytePlane plane = inkOf({"##..#", "....#", ".##..", "....."});
  const Components eight = findComponents(plane, Connectivity::Eight);
  ASSERT_EQ(eight.count(), 3);
  EXPECT_EQ(eight.pixels, (std::vector<std::int64_t>{2, 2, 2}));
  EXPECT_EQ(eight.touchesFrame, (std::vector<std::uint8_t>{1, 1, 0}));
}

// Labels by a plain flood fill, numbered in the order their first pixel
// comes row by row, as the components are.
std::vector<int> floodLabels(const std::vector<std::uint8_t>& mask, int width, int height, bool eight) {
  std::vector<int> label(mask.size(), -1);
  int next = 0;
  for (std::size_t start = 0; start < mask.size(); ++start) {
    if (!mask[start] || label[start] >= 0) continue;
    std::vector<std::size_t> stack{start};
    label[start] = next;
    while (!stack.empty()) {
      const int x = int(stack.back() % std::size_t(width)), y = int(stack.back() / std::size_t(width));
      stack.pop_back();
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if ((dx != 0 && dy != 0 && !eight) || nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
          const std::size_t i = std::size_t(ny) * width + nx;
          if (mask[i] && label[i] < 0) {
            label[i] = next;
            stack.push_back(i);
          }
        }
      }
    }
    ++next;
  }
  return label;
}

// Random masks, dense and sparse, and masks of one row, one column or no
// pixel at all: every pixel of a run carries the label the flood fill gives,
// however the rows are shared among threads (ctest runs three).
TEST(Components, LabelEveryRunAsAFloodFillDoes) {
  Random random(7);
  struct Case {
    int width, height, percentSet;
  };
  for (const Case c : {Case{37, 29, 50}, Case{64, 40, 20}, Case{50, 1, 50}, Case{1, 33, 50}, Case{9, 7, 0},
                       Case{0, 5, 50}, Case{5, 0, 50}}) {
    std::vector<std::uint8_t> mask(std::size_t(c.width) * c.height);
    for (std::uint8_t& m : mask)
      m = std::uint8_t(int(random.random(100)) < c.percentSet ? 1 + random.random(3) : 0);
    for (const bool eight : {false, true}) {
      const Components found =
          findComponents(mask.data(), c.width, c.height, eight ? Connectivity::Eight : Connectivity::Four);
      const std::vector<int> expected = floodLabels(mask, c.width, c.height, eight);
      std::vector<int> labels(mask.size(), -1);
      std::vector<std::int64_t> pixels(found.pixels.size(), 0);
      for (std::size_t i = 0; i < found.runs.size(); ++i) {
        const PixelRun& run = found.runs[i];
        for (int x = run.first; x < run.last; ++x)
          labels[std::size_t(run.y) * c.width + x] = found.componentOfRun[i];
        pixels[std::size_t(found.componentOfRun[i])] += run.last - run.first;
      }
      const std::string name =
          std::to_string(c.width) + " x " + std::to_string(c.height) + (eight ? " eight" : " four");
      EXPECT_EQ(labels, expected) << name;
      EXPECT_EQ(found.pixels, pixels) << name;
    }
  }
}

}  // namespace
}  // namespace gradbin
