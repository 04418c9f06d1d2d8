#include "platform/random.h"

#include <gtest/gtest.h>

#include <array>

namespace gradbin {
namespace {

TEST(Random, SameSeedSameSequence) {
  Random a(1234), b(1234), c(1235);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const int x = a.random(1000);
    EXPECT_EQ(x, b.random(1000));
    differs |= x != c.random(1000);
  }
  EXPECT_TRUE(differs);
}

TEST(Random, ReseedRestartsTheSequence) {
  Random a(7);
  const int first = a.random(1 << 30);
  a.random(5);
  a.reseed(7);
  EXPECT_EQ(a.random(1 << 30), first);
}

TEST(Random, StaysInRangeAndZeroForEmptyRange) {
  Random r(99);
  for (int m : {1, 2, 3, 255, 1000, 2147483647}) {
    for (int i = 0; i < 1000; ++i) {
      const int v = r.random(m);
      ASSERT_GE(v, 0);
      ASSERT_LT(v, m);
    }
  }
  EXPECT_EQ(r.random(0), 0);
  EXPECT_EQ(r.random(-5), 0);
}

TEST(Random, CoversEveryValueEvenly) {
  Random r(2024);
  std::array<int, 255> counts{};
  constexpr int kDraws = 255 * 2000;
  for (int i = 0; i < kDraws; ++i) ++counts[r.random(255)];
  for (int count : counts) {
    EXPECT_GT(count, 1700);
    EXPECT_LT(count, 2300);
  }
}

}  // namespace
}  // namespace gradbin
