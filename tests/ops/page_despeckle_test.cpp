#include <gtest/gtest.h>

#include <string>

#include "ops/page/components.h"
#include "ops/operations.h"
#include "ops/page/despeckle.h"
#include "ops/page/page_arguments.h"
#include "page_test_support.h"
#include "platform/error.h"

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

}  // namespace
}  // namespace gradbin
