#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "filter_test_support.h"
#include "image/progress.h"
#include "ops/commands.h"
#include "platform/parallel.h"

namespace gradbin {
namespace {

using test::makeWorkingImage;

struct FilterCommand {
  std::string name;
  std::function<void(WorkingImage&, const ProgressFn&)> run;
};

std::vector<FilterCommand> filterCommands() {
  return {{"Logical", [](WorkingImage& image, const ProgressFn& p) { Logical(image, p); }},
          {"Mathematical",
           [](WorkingImage& image, const ProgressFn& p) {
             Mathematical(image, {1, 1, 1, 1, 2, 1, 1, 1, 1}, p);
           }},
          {"MedianFilter", [](WorkingImage& image, const ProgressFn& p) { MedianFilter(image, p); }}};
}

TEST(FilterCommands, DoNothingWithoutAPicture) {
  Random random(1);
  const Bitmap picture = filter_test::randomPicture(6, 5, random, filter_test::allLevels());
  for (const FilterCommand& command : filterCommands()) {
    WorkingImage image = makeWorkingImage(picture);
    image.CurrentFile.clear();
    image.PixelGrid[2][2] = PixelRec{1, 2, 3};  // grid and images disagree: no transfer may run
    std::vector<int> reported;
    command.run(image, [&](int percent) { reported.push_back(percent); });
    EXPECT_TRUE(reported.empty()) << command.name;
    EXPECT_EQ(image.PixelGrid[2][2].R, 1) << command.name;
    filter_test::expectSamePicture(image.WorkImage, picture);
    filter_test::expectSamePicture(image.DisplayImage, picture);
  }
}

// Progress rises row by row and ends on the interior formula's value at the
// last interior pixel; pictures without interior report nothing.
TEST(FilterCommands, ReportInteriorProgress) {
  Random random(2);
  for (const auto& [width, height] : {std::pair{7, 5}, std::pair{3, 3}, std::pair{2, 6}}) {
    const Bitmap picture = filter_test::randomPicture(width, height, random, {0, 255});
    for (const FilterCommand& command : filterCommands()) {
      WorkingImage image = makeWorkingImage(picture);
      std::vector<int> reported;
      command.run(image, [&](int percent) { reported.push_back(percent); });
      if (width <= 2 || height <= 2) {
        EXPECT_TRUE(reported.empty()) << command.name;
        continue;
      }
      ASSERT_EQ(reported.size(), std::size_t(height - 2)) << command.name;
      EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end())) << command.name;
      EXPECT_EQ(reported.back(), interiorProgress(height - 2, width - 2, width, height)) << command.name;
      EXPECT_EQ(reported.front(), interiorProgress(1, width - 2, width, height)) << command.name;
    }
  }
}

// Cancelled as the window cancels (a report throws wherever the pass lets
// it), a filter stops near where it was, also with its rows shared among
// threads, instead of running to the end first.
TEST(FilterCommands, StopSoonAfterACancel) {
  Random random(3);
  // Wide enough for the median's column bands, one a thread.
  const Bitmap picture = filter_test::randomPicture(1200, 400, random, filter_test::allLevels());
  for (const FilterCommand& command : filterCommands()) {
    WorkingImage image = makeWorkingImage(picture);
    int lastReported = 0;
    const auto cancelAt20 = [&](int percent) {
      if (percent >= 20 && !insideParallelPass()) throw CommandCancelled{};
      lastReported = percent;
    };
    EXPECT_THROW(command.run(image, cancelAt20), CommandCancelled) << command.name;
    EXPECT_LT(lastReported, 40) << command.name;
  }
}

}  // namespace
}  // namespace gradbin
