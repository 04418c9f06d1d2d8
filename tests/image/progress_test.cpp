#include "image/progress.h"

#include <gtest/gtest.h>

namespace gradbin {
namespace {

TEST(WholeImageProgress, RunsFromZeroToExactlyHundred) {
  EXPECT_EQ(wholeImageProgress(0, 0, 10, 10), 0);
  EXPECT_EQ(wholeImageProgress(4, 9, 10, 10), 49 * 100 / 99);
  EXPECT_EQ(wholeImageProgress(9, 9, 10, 10), 100);
}

TEST(WholeImageProgress, OnePixelPictureGivesHundred) { EXPECT_EQ(wholeImageProgress(0, 0, 1, 1), 100); }

TEST(WholeImageProgress, LargePicturesDoNotOverflow) {
  // 6000 x 4000 = 24 million pixels: 100 times that leaves the 32-bit range.
  EXPECT_EQ(wholeImageProgress(3999, 5999, 6000, 4000), 100);
  EXPECT_EQ(wholeImageProgress(2000, 0, 6000, 4000), 50);
}

TEST(InteriorProgress, StartsNearThreeHundredOverHeightAndPassesHundred) {
  EXPECT_EQ(interiorProgress(1, 1, 10, 10), (1 + 10 * 3 + 1) * 100 / 100);
  EXPECT_EQ(interiorProgress(8, 8, 10, 10), (8 + 100 + 1) * 100 / 100);
  EXPECT_EQ(interiorProgress(3998, 5998, 6000, 4000), 100);
  EXPECT_EQ(interiorProgress(1, 1, 6000, 4000), (1 + 6000 * 3 + 1) * std::int64_t{100} / 24000000);
}

}  // namespace
}  // namespace gradbin
