// Canny's edges against a plain computation of the same definition: whole
// planes, border pixels repeated by clamping every index, the hysteresis
// grown by sweeps until nothing changes. The fast kernel works in bands of
// rows with rings of smoothed rows, reads neighbours by offsets inside the
// frame and grows the hysteresis from a stack; it must give the same edges
// and directions, bit for bit.
#include "ops/binarization/canny_edges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/random.h"

namespace gradbin {
namespace {

struct Picture {
  std::string name;
  int width, height;
  std::vector<std::uint8_t> levels;
};

CannyEdges plainCanny(const Picture& picture) {
  const int w = picture.width, h = picture.height;
  constexpr int kRadius = 5;
  const double sigma = 1.4142135623730951;
  float kernel[2 * kRadius + 1];
  float total = 0;
  for (int i = -kRadius; i <= kRadius; ++i) {
    total += kernel[i + kRadius] = float(std::exp(-i * i / (2 * sigma * sigma)));
  }
  for (float& weight : kernel) weight /= total;
  auto index = [&](int x, int y) {
    return std::size_t(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1);
  };

  // Smoothing along the rows, then down the columns, each sum in the order
  // of the taps.
  std::vector<float> along(std::size_t(w) * h), smoothed(along.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float sum = 0.0f;
      for (int i = -kRadius; i <= kRadius; ++i) sum += kernel[i + kRadius] * picture.levels[index(x + i, y)];
      along[index(x, y)] = sum;
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float sum = 0.0f;
      for (int i = -kRadius; i <= kRadius; ++i) sum += kernel[i + kRadius] * along[index(x, y + i)];
      smoothed[index(x, y)] = sum;
    }
  }

  CannyEdges edges;
  edges.isEdge.assign(along.size(), 0);
  edges.across.assign(along.size(), EdgeDirection::Horizontal);
  std::vector<float> squares(along.size());
  float largest = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      auto s = [&](int dx, int dy) { return smoothed[index(x + dx, y + dy)]; };
      const float gx = (s(1, -1) + 2 * s(1, 0) + s(1, 1)) - (s(-1, -1) + 2 * s(-1, 0) + s(-1, 1));
      const float gy = (s(-1, 1) + 2 * s(0, 1) + s(1, 1)) - (s(-1, -1) + 2 * s(0, -1) + s(1, -1));
      const float square = squares[index(x, y)] = gx * gx + gy * gy;
      largest = std::max(largest, square);
      const float ax = std::abs(gx), ay = std::abs(gy), tan22 = 0.41421356f;
      EdgeDirection& direction = edges.across[index(x, y)];
      if (ay <= tan22 * ax) {
        direction = EdgeDirection::Horizontal;
      } else if (ax <= tan22 * ay) {
        direction = EdgeDirection::Vertical;
      } else {
        direction = (gx > 0) == (gy > 0) ? EdgeDirection::Diagonal : EdgeDirection::AntiDiagonal;
      }
    }
  }
  if (!(largest > 0)) return edges;

  // The high threshold: the upper end of the bin of 65536 over 0..largest
  // where the share of squares below first passes 70 %.
  const int bins = 1 << 16;
  const float scale = (bins - 1) / largest;
  std::vector<std::int64_t> counts(bins, 0);
  for (const float square : squares) ++counts[int(square * scale)];
  std::int64_t below = 0;
  int bin = 0;
  for (; bin < bins - 1; ++bin) {
    below += counts[bin];
    if (double(below) > 0.7 * double(squares.size())) break;
  }
  const float high = float(bin + 1) / scale, low = 0.4f * 0.4f * high;

  // Thinning, then weak pixels joined to strong ones through weak ones.
  enum { kNone, kWeak, kStrong };
  std::vector<int> mark(squares.size(), kNone);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const EdgeDirection direction = edges.across[index(x, y)];
      const int dx = direction == EdgeDirection::Vertical ? 0 : 1;
      const int dy = direction == EdgeDirection::Horizontal     ? 0
                     : direction == EdgeDirection::AntiDiagonal ? -1
                                                                : 1;
      const float m = squares[index(x, y)];
      if (m >= low && m >= squares[index(x - dx, y - dy)] && m > squares[index(x + dx, y + dy)])
        mark[index(x, y)] = m >= high ? kStrong : kWeak;
    }
  }
  for (bool grew = true; grew;) {
    grew = false;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (mark[index(x, y)] != kWeak) continue;
        for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, h - 1); ++ny) {
          for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, w - 1); ++nx) {
            if (mark[index(nx, ny)] == kStrong && mark[index(x, y)] == kWeak) {
              mark[index(x, y)] = kStrong;
              grew = true;
            }
          }
        }
      }
    }
  }
  for (std::size_t i = 0; i < mark.size(); ++i) edges.isEdge[i] = mark[i] == kStrong;
  return edges;
}

// Noise, where every direction and both thresholds occur; strokes on shaded
// paper, where long edges join weak pixels to strong ones far along; clean
// blocks; a flat
// picture, which has no gradient at all; pictures one pixel wide or high.
std::vector<Picture> pictures() {
  std::vector<Picture> result;
  Random random(23);
  auto make = [&](std::string name, int w, int h, auto level) {
    Picture picture{std::move(name), w, h, std::vector<std::uint8_t>(std::size_t(w) * h)};
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) picture.levels[std::size_t(y) * w + x] = std::uint8_t(level(x, y));
    }
    result.push_back(std::move(picture));
  };
  make("noise", 53, 41, [&](int, int) { return random.random(256); });
  // Faint noise on shaded paper with strokes: the 70 % point lies among many
  // nearly equal squares, where the high threshold's bin is told only after
  // the squares near it are counted one by one, and pixels marked meanwhile
  // wait for it.
  make("faint noise", 160, 120, [&](int x, int y) {
    const bool ink = (x % 31 < 2 && y > 8) || (y % 27 < 2);
    const int paper = 150 + x / 4 + int(random.random(6));
    return ink ? paper / 2 : paper;
  });
  make("strokes", 97, 70, [&](int x, int y) {
    const bool ink = (x % 17 < 3 && y > 5) || (y % 23 < 2) || std::abs(x - y) < 2;
    const int paper = 140 + x / 2 + int(random.random(12));
    return ink ? paper / 3 : paper;
  });
  // Clean steps: the squares either side of a step are equal, and the
  // thinning keeps exactly one of the two.
  make("blocks", 45, 38, [](int x, int y) { return (x / 10 + y / 12) % 2 ? 40 : 200; });
  make("flat", 20, 15, [](int, int) { return 128; });
  make("one row", 40, 1, [&](int x, int) { return x % 9 < 3 ? 30 : 220; });
  make("one column", 1, 40, [&](int, int y) { return y % 9 < 3 ? 30 : 220; });
  return result;
}

TEST(CannyEdges, MatchThePlainComputationBitForBit) {
  for (const Picture& picture : pictures()) {
    const CannyEdges expected = plainCanny(picture);
    CannyEdges found;
    cannyEdges(picture.levels.data(), picture.width, picture.height, found);
    EXPECT_EQ(found.isEdge, expected.isEdge) << picture.name;
    // Directions matter where there are edges.
    for (std::size_t i = 0; i < expected.isEdge.size(); ++i) {
      if (expected.isEdge[i]) {
        EXPECT_EQ(found.across[i], expected.across[i]) << picture.name << " at " << i;
      }
    }
  }
}

}  // namespace
}  // namespace gradbin
