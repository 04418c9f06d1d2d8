#include "ops/binarization/grid_max_flow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

namespace gradbin {
namespace {

struct Grid {
  int width, height;
  std::vector<std::int32_t> terminal;
  std::vector<std::uint16_t> right, down;
};

// The cost of one labelling: a node on the source's side pays its link to
// the sink, one on the sink's side its link from the source, and each link
// between the sides its capacity.
std::int64_t cutCost(const Grid& g, const std::vector<bool>& source) {
  std::int64_t cost = 0;
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) {
      const std::size_t i = std::size_t(y) * g.width + x;
      const std::int32_t t = g.terminal[i];
      if (source[i] && t < 0) cost -= t;
      if (!source[i] && t > 0) cost += t;
      if (x + 1 < g.width && source[i] != source[i + 1]) cost += g.right[i];
      if (y + 1 < g.height && source[i] != source[i + std::size_t(g.width)]) cost += g.down[i];
    }
  }
  return cost;
}

std::int64_t bruteForceMinCut(const Grid& g) {
  const std::size_t n = std::size_t(g.width) * g.height;
  std::int64_t best = std::numeric_limits<std::int64_t>::max();
  for (std::uint32_t mask = 0; mask < (1u << n); ++mask) {
    std::vector<bool> source(n);
    for (std::size_t i = 0; i < n; ++i) source[i] = (mask >> i) & 1u;
    best = std::min(best, cutCost(g, source));
  }
  return best;
}

Grid randomGrid(std::mt19937& random, int width, int height, int largestTerminal, int largestLink) {
  std::uniform_int_distribution<int> terminal(-largestTerminal, largestTerminal), link(0, largestLink);
  Grid g{width, height, {}, {}, {}};
  for (int i = 0; i < width * height; ++i) {
    g.terminal.push_back(terminal(random));
    g.right.push_back(std::uint16_t(link(random)));
    g.down.push_back(std::uint16_t(link(random)));
  }
  return g;
}

// The flow equals the least cut found by trying every labelling, and the
// side the solver reports for each node is a cut of that cost.
TEST(GridMaxFlow, MatchesBruteForceOnSmallGrids) {
  std::mt19937 random(12345);
  struct Shape {
    int width, height, largestTerminal, largestLink;
  };
  const Shape shapes[] = {{1, 1, 9, 9},   {4, 1, 9, 9},  {1, 5, 9, 9},     {3, 3, 20, 5},
                          {3, 4, 5, 20},  {4, 3, 50, 50}, {2, 6, 1, 1},    {4, 4, 1000, 16383},
                          {3, 3, 0, 9}};
  GridMaxFlow solver;  // one object for every grid: reuse must not leak state
  for (const Shape& s : shapes) {
    for (int trial = 0; trial < 40; ++trial) {
      const Grid g = randomGrid(random, s.width, s.height, s.largestTerminal, s.largestLink);
      const std::int64_t flow = solver.solve(g.width, g.height, g.terminal.data(), g.right.data(), g.down.data());
      const std::int64_t expected = bruteForceMinCut(g);
      ASSERT_EQ(flow, expected) << s.width << "x" << s.height << " trial " << trial;
      std::vector<bool> source(std::size_t(g.width) * g.height);
      for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) source[std::size_t(y) * g.width + x] = solver.onSourceSide(x, y);
      }
      ASSERT_EQ(cutCost(g, source), expected) << s.width << "x" << s.height << " trial " << trial;
    }
  }
}

// Started from the flow of the grid before (capacities up, down, links
// taken away or added, terminals turned round), the cut costs the least
// and each node takes exactly the side a solve from nothing gives it.
TEST(GridMaxFlow, ResolvingFromTheLastFlowMatchesSolvingAfresh) {
  std::mt19937 random(777);
  struct Shape {
    int width, height, largestTerminal, largestLink;
  };
  const Shape shapes[] = {{4, 3, 30, 30}, {3, 4, 9, 40}, {5, 2, 60, 5}, {1, 6, 9, 9}, {4, 3, 2000, 16383}};
  for (const Shape& s : shapes) {
    GridMaxFlow warm;
    for (int trial = 0; trial < 40; ++trial) {
      Grid g = randomGrid(random, s.width, s.height, s.largestTerminal, s.largestLink);
      // Some links cut, as across an edge, so that flows must leave them.
      for (std::size_t i = 0; i < g.right.size(); ++i) {
        if (random() % 4 == 0) g.right[i] = 0;
        if (random() % 4 == 0) g.down[i] = 0;
      }
      GridMaxFlow fresh;
      fresh.solve(g.width, g.height, g.terminal.data(), g.right.data(), g.down.data());
      warm.resolve(g.width, g.height, g.terminal.data(), g.right.data(), g.down.data());
      ASSERT_EQ(warm.cutCost(), bruteForceMinCut(g)) << s.width << "x" << s.height << " trial " << trial;
      for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
          ASSERT_EQ(warm.onSourceSide(x, y), fresh.onSourceSide(x, y))
              << s.width << "x" << s.height << " trial " << trial << " at " << x << "," << y;
        }
      }
    }
  }
}

// The same on a large grid that changes little from one cut to the next,
// as the settings of a tuning do: the disc of the test below, its links
// doubled, then halved, then a second disc pulled the other way.
TEST(GridMaxFlow, ResolvingALargeGridMatchesSolvingAfresh) {
  const int w = 160, h = 120;
  std::mt19937 random(99);
  std::vector<std::int32_t> terminal(std::size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool inside = (x - 80) * (x - 80) + (y - 60) * (y - 60) < 40 * 40;
      terminal[std::size_t(y) * w + x] = (inside ? 60 : -60) + int(random() % 81) - 40;
    }
  }
  GridMaxFlow warm, fresh;
  for (const int link : {10, 20, 40, 20, 5, 80, 30}) {
    std::vector<std::uint16_t> right(terminal.size(), std::uint16_t(link)), down = right;
    for (std::size_t i = 0; i < right.size(); i += 7) right[i] = 0;
    warm.resolve(w, h, terminal.data(), right.data(), down.data());
    fresh.solve(w, h, terminal.data(), right.data(), down.data());
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) ASSERT_EQ(warm.onSourceSide(x, y), fresh.onSourceSide(x, y)) << link;
    }
    for (int y = 20; y < 50; ++y) {
      for (int x = 10; x < 40; ++x) terminal[std::size_t(y) * w + x] = -terminal[std::size_t(y) * w + x];
    }
  }
}

// The same when only some nodes are said to change: the others keep their
// links and terminals, the listed ones take new ones.
TEST(GridMaxFlow, ResolvingTheListedNodesMatchesSolvingAfresh) {
  std::mt19937 random(4242);
  const int w = 4, h = 3;
  GridMaxFlow warm;
  Grid g = randomGrid(random, w, h, 40, 30);
  for (int trial = 0; trial < 60; ++trial) {
    const Grid next = randomGrid(random, w, h, 40, 30);
    std::vector<std::int32_t> changed;
    for (int i = 0; i < w * h; ++i) {
      if (random() % 3 != 0) continue;
      changed.push_back(i);
      g.terminal[std::size_t(i)] = next.terminal[std::size_t(i)];
      g.right[std::size_t(i)] = random() % 4 == 0 ? 0 : next.right[std::size_t(i)];
      g.down[std::size_t(i)] = next.down[std::size_t(i)];
    }
    warm.resolve(w, h, changed, [&](int x, int y) {
      const std::size_t i = std::size_t(y) * w + x;
      return GridMaxFlow::Node{g.terminal[i], g.right[i], g.down[i]};
    });
    GridMaxFlow fresh;
    fresh.solve(w, h, g.terminal.data(), g.right.data(), g.down.data());
    ASSERT_EQ(warm.cutCost(), bruteForceMinCut(g)) << "trial " << trial;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        ASSERT_EQ(warm.onSourceSide(x, y), fresh.onSourceSide(x, y)) << "trial " << trial;
      }
    }
  }
}

// A hand-checked case: a row of three, the source pulls the left end with 5,
// the sink the right end with 5, links of 2 between: the cheapest cut is one
// link, 2, and the middle may go either way.
TEST(GridMaxFlow, CutsTheWeakestLinkOfARow) {
  const std::vector<std::int32_t> terminal = {5, 0, -5};
  const std::vector<std::uint16_t> right = {2, 3, 0}, down = {0, 0, 0};
  GridMaxFlow solver;
  EXPECT_EQ(solver.solve(3, 1, terminal.data(), right.data(), down.data()), 2);
  EXPECT_TRUE(solver.onSourceSide(0, 0));
  EXPECT_FALSE(solver.onSourceSide(1, 0));
  EXPECT_FALSE(solver.onSourceSide(2, 0));
}

// A large grid whose answer is known: a disc pulled to the source inside a
// field pulled to the sink, with links too weak to matter, splits exactly
// along the pulls; with strong links it all goes one way.
TEST(GridMaxFlow, FollowsTheTerminalsWhenLinksAreWeakAndSmoothsWhenStrong) {
  const int w = 300, h = 200;
  std::vector<std::int32_t> terminal(std::size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool inside = (x - 150) * (x - 150) + (y - 100) * (y - 100) < 50 * 50;
      terminal[std::size_t(y) * w + x] = inside ? 100 : -100;
    }
  }
  std::vector<std::uint16_t> weak(terminal.size(), 10), strong(terminal.size(), 16383);
  GridMaxFlow solver;
  solver.solve(w, h, terminal.data(), weak.data(), weak.data());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) ASSERT_EQ(solver.onSourceSide(x, y), terminal[std::size_t(y) * w + x] > 0);
  }
  solver.solve(w, h, terminal.data(), strong.data(), strong.data());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) ASSERT_FALSE(solver.onSourceSide(x, y));
  }
}

}  // namespace
}  // namespace gradbin
