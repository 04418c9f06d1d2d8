#include "cli/progress_bar.h"

#include <gtest/gtest.h>

#include <sstream>

namespace gradbin::cli {
namespace {

using std::chrono::seconds;

// The bar's first part: "[", `filled` marks out of 30, "] ".
std::string barOf(std::size_t filled) {
  std::string bar = "[";
  bar.append(filled, '#').append(30 - filled, ' ').append("] ");
  return bar;
}

TEST(ProgressBar, ShowsFilesDoneFailuresAndTimeLeft) {
  EXPECT_EQ(ProgressBar::text(0, 0, 50, seconds(0)), barOf(0) + "0/50 files");
  EXPECT_EQ(ProgressBar::text(25, 1, 50, seconds(60)), barOf(15) + "25/50 files, 1 failed, 1:00 left");
  EXPECT_EQ(ProgressBar::text(10, 0, 40, seconds(25)), barOf(7) + "10/40 files, 1:15 left");
  EXPECT_EQ(ProgressBar::text(3, 3, 3, seconds(9)), barOf(30) + "3/3 files, 3 failed");
}

TEST(ProgressBar, AwayFromATerminalOnlyFailuresShowOneLineEach) {
  std::ostringstream err;
  ProgressBar bar(err, false, 3);
  bar.fileDone();
  bar.failure("gradbin-cli: b.bmp: Bitmap image is not valid");
  bar.fileDone();
  bar.draw();
  bar.end();
  EXPECT_EQ(err.str(), "gradbin-cli: b.bmp: Bitmap image is not valid\n");
}

TEST(ProgressBar, OnATerminalFailuresStandAboveTheBarRedrawnInPlace) {
  std::ostringstream err;
  ProgressBar bar(err, true, 2);
  bar.failure("gradbin-cli: b.bmp: Bitmap image is not valid");
  bar.fileDone();
  bar.fileDone();
  bar.end();
  const std::string clear = "\r\x1b[K";
  const std::string text = err.str();
  EXPECT_EQ(text.substr(0, clear.size() + 46), clear + "gradbin-cli: b.bmp: Bitmap image is not valid\n");
  EXPECT_NE(text.find(clear + ProgressBar::text(2, 1, 2, seconds(0)) + "\n"), std::string::npos);
  EXPECT_EQ(text.back(), '\n');
}

}  // namespace
}  // namespace gradbin::cli
