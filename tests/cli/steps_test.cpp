// Steps over pages: a step that cuts the picture into pages, here a stand-in
// that splits it into a left and a right half, hands every later step each
// page, and each page gets a file of its own.
#include "cli/steps.h"

#include <gtest/gtest.h>

#include <sstream>

#include "image/file_commands.h"
#include "ops/operations.h"
#include "ops/ops_test_support.h"

namespace gradbin::cli {
namespace {

WorkingImage pageOf(const Bitmap& picture, int firstColumn, int width) {
  Bitmap part(width, picture.height(), PixelFormat::Rgb24);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < width; ++x) part.setPixel(x, y, picture.pixel(firstColumn + x, y));
  return test::makeWorkingImage(part);
}

OperationResult splitInHalves(WorkingImage& image, const OperationArgument&, const ProgressFn&) {
  const Bitmap whole = image.WorkImage;
  const int left = whole.width() / 2;
  OperationResult result;
  image = pageOf(whole, 0, left);
  result.morePages.push_back(pageOf(whole, left, whole.width() - left));
  return result;
}

const OperationInfo kSplit{
    "split", "two pages", OperationEffect::SplitsPages, ArgumentPlace::None, "", nullptr, splitInHalves, {}};

TEST(Pages, LaterStepsRunOnEveryPageInOrder) {
  const Bitmap picture = test::randomBitmap(8, 4, 7);
  const std::vector<Step> steps = {{&kSplit, {}}, {findOperation("invert"), {}}, {&kSplit, {}}};
  std::ostringstream out;
  const std::vector<WorkingImage> pages = applySteps(test::makeWorkingImage(picture), steps, 1, out);
  ASSERT_EQ(pages.size(), 4u);
  // Each half inverted on its own (its frame stays), then halved again.
  for (std::size_t k = 0; k < pages.size(); ++k) {
    SCOPED_TRACE(k);
    WorkingImage half = pageOf(picture, k < 2 ? 0 : 4, 4);
    Invert(half, {});
    const WorkingImage quarter = pageOf(half.WorkImage, k % 2 == 0 ? 0 : 2, 2);
    EXPECT_EQ(test::pixelsOf(savedPicture(pages[k])), test::pixelsOf(quarter.WorkImage));
  }
}

TEST(Pages, AStepThatGivesPagesWritesToStandardOutputOnlyInAFormatOfPages) {
  const std::vector<OperationInfo> table = {kSplit};
  EXPECT_NO_THROW(parseArguments({"in.bmp", "split", "-o", "o.bmp"}, table));
  try {
    parseArguments({"in.bmp", "split", "-o", "-", "--format", "bmp"}, table);
    ADD_FAILURE() << "accepted";
  } catch (const UsageError& error) {
    EXPECT_EQ(error.message, "split gives several pages, which -o - cannot write");
  }
  // A TIFF or a PDF holds them all.
  EXPECT_NO_THROW(parseArguments({"in.bmp", "split", "-o", "-", "--format", "tif"}, table));
  EXPECT_NO_THROW(parseArguments({"in.bmp", "split", "-o", "-", "--format", "pdf"}, table));
}

}  // namespace
}  // namespace gradbin::cli
