#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ops/page/border_edge.h"
#include "ops/page/borders.h"
#include "page_test_support.h"

namespace gradbin {
namespace {

constexpr std::uint8_t kPaper = 210, kBorder = 25, kInk = 40;

// A page with a dark border along its left and bottom edges, text that
// touches no edge, and one stroke of text running into the left border.
BytePlane borderedPage() {
  BytePlane page = test::filledPlane(200, 150, kPaper);
  test::fillRect(page, 0, 0, 30, 150, kBorder);     // left
  test::fillRect(page, 0, 125, 200, 150, kBorder);  // bottom
  for (int line = 0; line < 6; ++line)
    for (int word = 0; word < 5; ++word)
      test::fillRect(page, 50 + 25 * word, 10 + 12 * line, 68 + 25 * word, 14 + 12 * line, kInk);
  test::fillRect(page, 60, 85, 63, 115, kInk);   // a stroke standing apart
  test::fillRect(page, 30, 100, 70, 103, kInk);  // a stroke touching the border
  return page;
}

// Runs of dark from one side: `level` on every line, with `value` on
// lines [from, to).
std::vector<int> runsWith(int lines, int level, int from, int to, int value) {
  std::vector<int> runs(std::size_t(lines), level);
  for (int i = from; i < to; ++i) runs[std::size_t(i)] = value;
  return runs;
}

TEST(FittedBorderEdge, FollowsTheEdgeAndCutsAcrossWhatJumpsOffIt) {
  struct Case {
    const char* what;
    std::vector<int> runs;
    std::vector<int> edge;
  };
  std::vector<int> wandering(120);
  for (int i = 0; i < 120; ++i) wandering[std::size_t(i)] = 40 + std::abs(i % 16 - 8);
  std::vector<int> sloped(120);
  for (int i = 0; i < 120; ++i) sloped[std::size_t(i)] = 40 + i / 5;
  std::vector<int> slopedWithInk = sloped;
  for (int i = 50; i < 60; ++i) slopedWithInk[std::size_t(i)] += 15;
  const std::vector<Case> cases = {
      {"a straight edge", runsWith(120, 40, 0, 0, 0), runsWith(120, 40, 0, 0, 0)},
      {"a stroke glued across the edge", runsWith(120, 40, 50, 54, 90), runsWith(120, 40, 0, 0, 0)},
      {"an upright glued along the edge", runsWith(120, 40, 30, 45, 44), runsWith(120, 40, 0, 0, 0)},
      // Longer than a smooth stretch that anchors the edge, it is the edge.
      {"a long upright", runsWith(120, 40, 30, 70, 44), runsWith(120, 40, 30, 70, 44)},
      {"a gap across the border, bridged", runsWith(120, 40, 60, 63, 0), runsWith(120, 40, 0, 0, 0)},
      {"an edge wandering a pixel a line", wandering, wandering},
      {"a sloped edge with ink on it", slopedWithInk, sloped},
      // A border along part of the side only: no level between the two.
      {"a step", runsWith(120, 40, 60, 120, 0), runsWith(120, 40, 60, 120, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<int> edge = fittedBorderEdge(c.runs, 20);
    for (std::size_t i = 0; i < edge.size(); ++i) EXPECT_NEAR(edge[i], c.edge[i], 1) << "line " << i;
  }
}

TEST(DarkBorders, CoverTheBordersAndNoStrokeEvenOneTouchingThem) {
  const BytePlane page = borderedPage();
  BytePlane dark(page.width, page.height);
  for (std::size_t i = 0; i < page.bytes.size(); ++i) dark.bytes[i] = page.bytes[i] < 100;
  EXPECT_EQ(typicalStrokeWidth(dark), 4);
  const BytePlane borders = darkBorders(dark);
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      ASSERT_EQ(borders.at(x, y), page.at(x, y) == kBorder) << x << "," << y;
}

// A black-and-white page (1: dark) with a wide border along its left edge
// whose inner edge wanders gently in and out below row 100, a letter whose
// upright stroke runs along the border's straight edge, glued to it, and
// lines of text.
struct GluedLetterPage {
  BytePlane dark{240, 200};
  BytePlane border{240, 200};
  BytePlane text{240, 200};
};

GluedLetterPage gluedLetterPage() {
  GluedLetterPage page;
  for (int y = 0; y < 200; ++y) {
    const int reach = y < 100 ? 0 : 6 - std::abs(y % 48 - 24) / 4;
    test::fillRect(page.border, 0, y, 60 + reach, y + 1, 1);
  }
  test::fillRect(page.text, 60, 20, 64, 70, 1);  // the upright of a "b", along the border
  test::fillRect(page.text, 64, 45, 84, 49, 1);  // its bowl
  test::fillRect(page.text, 80, 45, 84, 70, 1);
  test::fillRect(page.text, 64, 66, 84, 70, 1);
  for (int line = 0; line < 8; ++line)
    for (int word = 0; word < 4; ++word)
      test::fillRect(page.text, 100 + 32 * word, 20 + 20 * line, 124 + 32 * word, 24 + 20 * line, 1);
  for (std::size_t i = 0; i < page.dark.bytes.size(); ++i)
    page.dark.bytes[i] = page.border.bytes[i] | page.text.bytes[i];
  return page;
}

TEST(DarkBorders, LeaveTextGluedAlongABordersEdgeAndTakeItsWanderingEdge) {
  const GluedLetterPage page = gluedLetterPage();
  const BytePlane borders = darkBorders(page.dark);
  std::int64_t borderPixels = 0, found = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 240; ++x) {
      ASSERT_FALSE(page.text.at(x, y) && borders.at(x, y)) << "text taken at " << x << "," << y;
      borderPixels += page.border.at(x, y);
      found += page.border.at(x, y) && borders.at(x, y);
    }
  EXPECT_GE(found * 100, borderPixels * 99);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_TRUE(borders.at(x, y)) << x << "," << y;
}

// A black-and-white page (1: dark) drawn as its border and its ink apart.
struct DrawnPage {
  std::string name;
  BytePlane border{240, 200};
  BytePlane ink{240, 200};
  int keptFrom = 0, keptTo = 0;  // rows where border glued to ink may stay
};

// A border along the left edge reaching in to reach(y), and lines of text
// away from it.
DrawnPage pageWithLeftBorder(std::string name, int (*reach)(int y)) {
  DrawnPage page{std::move(name)};
  for (int y = 0; y < 200; ++y) test::fillRect(page.border, 0, y, reach(y), y + 1, 1);
  for (int line = 0; line < 8; ++line)
    for (int word = 0; word < 3; ++word)
      test::fillRect(page.ink, 130 + 34 * word, 20 + 20 * line, 154 + 34 * word, 24 + 20 * line, 1);
  return page;
}

int straightEdge(int) { return 60; }
// Teeth a pixel a line steep and ten pixels deep, narrower than a square
// three strokes wide at their tips.
int toothedEdge(int y) { return 60 + std::abs(y % 20 - 10); }

DrawnPage stemWithTaperedFoot() {
  // An "r" glued to a straight border: its stem runs along the edge, its
  // foot widens a pixel a line onto the border, its arm reaches out.
  DrawnPage page = pageWithLeftBorder("an r glued along a straight border", straightEdge);
  test::fillRect(page.ink, 60, 90, 65, 120, 1);
  for (int y = 120; y < 125; ++y) test::fillRect(page.ink, 60, y, 65 - (y - 119), y + 1, 1);
  test::fillRect(page.ink, 65, 90, 78, 94, 1);
  return page;
}

DrawnPage letterOnToothedBorder() {
  // An "n" standing on the tips of the teeth (rotated onto the left side):
  // its two strokes touch two tips, its arch lies on the page. The two
  // teeth it stands on may stay with it.
  DrawnPage page = pageWithLeftBorder("an n standing on the teeth of a border", toothedEdge);
  page.keptFrom = 70, page.keptTo = 110;
  test::fillRect(page.ink, 70, 78, 90, 82, 1);
  test::fillRect(page.ink, 70, 98, 90, 102, 1);
  test::fillRect(page.ink, 86, 78, 90, 102, 1);
  return page;
}

TEST(DarkBorders, TakeTheWholeBorderAndNoInkGluedToIt) {
  const std::vector<DrawnPage> pages = {pageWithLeftBorder("a toothed border", toothedEdge), stemWithTaperedFoot(),
                                        letterOnToothedBorder()};
  for (const DrawnPage& page : pages) {
    SCOPED_TRACE(page.name);
    BytePlane dark(page.border.width, page.border.height);
    for (std::size_t i = 0; i < dark.bytes.size(); ++i) dark.bytes[i] = page.border.bytes[i] | page.ink.bytes[i];
    const BytePlane borders = darkBorders(dark);
    std::int64_t borderPixels = 0, found = 0, inkTaken = 0;
    for (int y = 0; y < dark.height; ++y) {
      if (y >= page.keptFrom && y < page.keptTo) continue;
      for (int x = 0; x < dark.width; ++x) {
        inkTaken += page.ink.at(x, y) && !page.border.at(x, y) && borders.at(x, y);
        borderPixels += page.border.at(x, y);
        found += page.border.at(x, y) && borders.at(x, y);
      }
    }
    for (int y = page.keptFrom; y < page.keptTo; ++y)
      for (int x = 0; x < dark.width; ++x) inkTaken += page.ink.at(x, y) && borders.at(x, y);
    EXPECT_EQ(inkTaken, 0);
    EXPECT_GE(found * 100, borderPixels * 99) << found << " of " << borderPixels;
  }
}

TEST(RemoveDarkBordersCommand, PaintsTheBordersInThePaperColourAndKeepsTheText) {
  const BytePlane page = borderedPage();
  WorkingImage image = test::pageOf(page);
  test::ProgressRecorder progress;
  RemoveDarkBorders(image, progress.fn());
  test::expectCopiesAgree(image);
  BytePlane expected = page;
  for (auto& level : expected.bytes)
    if (level == kBorder) level = kPaper;
  EXPECT_EQ(test::redPlaneOf(image).bytes, expected.bytes);
  EXPECT_EQ(progress.values.back(), 100);
}

TEST(RemoveDarkBordersCommand, KeepsABlackAndWhitePageBlackAndWhite) {
  BytePlane page = test::filledPlane(120, 90, 255);
  test::fillRect(page, 0, 0, 120, 18, 0);    // a lid's shadow along the top
  test::fillRect(page, 100, 0, 120, 90, 0);  // and the right
  test::fillRect(page, 20, 40, 60, 43, 0);   // a line of text
  test::fillRect(page, 0, 60, 3, 63, 0);     // a speck of text at the edge
  WorkingImage image = test::pageOf(page, PixelFormat::Indexed1);
  RemoveDarkBorders(image, {});
  EXPECT_EQ(image.WorkImage.format(), PixelFormat::Indexed1);
  BytePlane expected = test::filledPlane(120, 90, 255);
  test::fillRect(expected, 20, 40, 60, 43, 0);
  test::fillRect(expected, 0, 60, 3, 63, 0);
  EXPECT_EQ(test::redPlaneOf(image).bytes, expected.bytes);
}

TEST(RemoveDarkBordersCommand, LeavesAPageWithoutBordersAndACancelledOneAsTheyWere) {
  BytePlane clean = test::filledPlane(100, 80, 230);
  test::fillRect(clean, 10, 10, 90, 14, 20);
  test::fillRect(clean, 0, 30, 40, 33, 20);  // text reaching the edge is no border
  WorkingImage image = test::pageOf(clean);
  RemoveDarkBorders(image, {});
  EXPECT_EQ(test::redPlaneOf(image).bytes, clean.bytes);

  const BytePlane page = borderedPage();
  WorkingImage bordered = test::pageOf(page);
  EXPECT_THROW(RemoveDarkBorders(bordered,
                                 [](int percent) {
                                   if (percent >= 50) throw CommandCancelled{};
                                 }),
               CommandCancelled);
  EXPECT_EQ(test::redPlaneOf(bordered).bytes, page.bytes);
  WorkingImage none;
  RemoveDarkBorders(none, {});
}

}  // namespace
}  // namespace gradbin
