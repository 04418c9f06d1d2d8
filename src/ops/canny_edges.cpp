#include "ops/canny_edges.h"

#include <algorithm>
#include <cmath>

#include "image/row_blocks.h"

namespace gradbin {

namespace {

constexpr double kSigma = 1.4142135623730951;
constexpr int kRadius = 5;  // ceil(3 sigma)
constexpr double kShareBelowHigh = 0.7;
constexpr double kLowToHigh = 0.4;
constexpr int kMagnitudeBins = 4096;

enum Mark : std::uint8_t { kNone = 0, kWeak = 1, kStrong = 2 };

std::vector<float> gaussianSmoothed(const std::uint8_t* grey, int width, int height) {
  float kernel[2 * kRadius + 1];
  float total = 0;
  for (int i = -kRadius; i <= kRadius; ++i)
    total += kernel[i + kRadius] = float(std::exp(-i * i / (2 * kSigma * kSigma)));
  for (float& weight : kernel) weight /= total;

  std::vector<float> across(std::size_t(width) * height), smoothed(across.size());
  forEachRow(0, height, [&](int y) {
    const std::uint8_t* in = grey + std::size_t(y) * width;
    float* out = across.data() + std::size_t(y) * width;
    for (int x = 0; x < width; ++x) {
      float sum = 0;
      if (x >= kRadius && x + kRadius < width) {
        for (int i = -kRadius; i <= kRadius; ++i) sum += kernel[i + kRadius] * in[x + i];
      } else {
        for (int i = -kRadius; i <= kRadius; ++i)
          sum += kernel[i + kRadius] * in[std::clamp(x + i, 0, width - 1)];
      }
      out[x] = sum;
    }
  });
  forEachRow(0, height, [&](int y) {
    float* out = smoothed.data() + std::size_t(y) * width;
    std::fill(out, out + width, 0.0f);
    for (int i = -kRadius; i <= kRadius; ++i) {
      const float* in = across.data() + std::size_t(std::clamp(y + i, 0, height - 1)) * width;
      const float weight = kernel[i + kRadius];
      for (int x = 0; x < width; ++x) out[x] += weight * in[x];
    }
  });
  return smoothed;
}

}  // namespace

CannyEdges cannyEdges(const std::uint8_t* grey, int width, int height) {
  const std::size_t count = std::size_t(width) * height;
  std::vector<float> magnitude;
  CannyEdges edges;
  edges.across.resize(count);
  {
    const std::vector<float> s = gaussianSmoothed(grey, width, height);
    magnitude.resize(count);
    forEachRow(0, height, [&](int y) {
      const float* up = s.data() + std::size_t(std::max(y - 1, 0)) * width;
      const float* mid = s.data() + std::size_t(y) * width;
      const float* down = s.data() + std::size_t(std::min(y + 1, height - 1)) * width;
      float* out = magnitude.data() + std::size_t(y) * width;
      EdgeDirection* direction = edges.across.data() + std::size_t(y) * width;
      for (int x = 0; x < width; ++x) {
        const int l = std::max(x - 1, 0), r = std::min(x + 1, width - 1);
        const float gx = (up[r] + 2 * mid[r] + down[r]) - (up[l] + 2 * mid[l] + down[l]);
        const float gy = (down[l] + 2 * down[x] + down[r]) - (up[l] + 2 * up[x] + up[r]);
        out[x] = std::sqrt(gx * gx + gy * gy);
        // tan(22.5°) and tan(67.5°) split the four directions.
        const float ax = std::abs(gx), ay = std::abs(gy);
        if (ay <= 0.41421356f * ax) {
          direction[x] = EdgeDirection::Horizontal;
        } else if (ax <= 0.41421356f * ay) {
          direction[x] = EdgeDirection::Vertical;
        } else {
          direction[x] = (gx > 0) == (gy > 0) ? EdgeDirection::Diagonal : EdgeDirection::AntiDiagonal;
        }
      }
    });
  }

  const float largest = *std::max_element(magnitude.begin(), magnitude.end());
  edges.isEdge.assign(count, 0);
  if (!(largest > 0)) return edges;
  std::vector<std::int64_t> bins(kMagnitudeBins, 0);
  for (const float m : magnitude) ++bins[std::min(kMagnitudeBins - 1, int(m / largest * kMagnitudeBins))];
  int highBin = 0;
  for (std::int64_t below = 0; highBin < kMagnitudeBins; ++highBin) {
    below += bins[highBin];
    if (double(below) > kShareBelowHigh * double(count)) break;
  }
  const float high = float(highBin + 1) / kMagnitudeBins * largest;
  const float low = float(kLowToHigh) * high;

  // Thinning: a pixel stays when it is no smaller than both neighbours across
  // its edge.
  std::vector<std::uint8_t>& mark = edges.isEdge;
  forEachRow(0, height, [&](int y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t i = std::size_t(y) * width + x;
      const float m = magnitude[i];
      if (m < low) continue;
      int dx = 1, dy = 0;
      switch (edges.across[i]) {
        case EdgeDirection::Horizontal:
          dx = 1, dy = 0;
          break;
        case EdgeDirection::Vertical:
          dx = 0, dy = 1;
          break;
        case EdgeDirection::Diagonal:
          dx = 1, dy = 1;
          break;
        case EdgeDirection::AntiDiagonal:
          dx = 1, dy = -1;
          break;
      }
      const int x1 = std::clamp(x - dx, 0, width - 1), y1 = std::clamp(y - dy, 0, height - 1);
      const int x2 = std::clamp(x + dx, 0, width - 1), y2 = std::clamp(y + dy, 0, height - 1);
      const float before = magnitude[std::size_t(y1) * width + x1];
      const float after = magnitude[std::size_t(y2) * width + x2];
      if (m >= before && m > after) mark[i] = m >= high ? kStrong : kWeak;
    }
  });

  // Hysteresis: weak pixels joined to a strong one through weak ones stay.
  std::vector<std::size_t> stack;
  for (std::size_t i = 0; i < count; ++i) {
    if (mark[i] != kStrong) continue;
    stack.push_back(i);
    while (!stack.empty()) {
      const std::size_t j = stack.back();
      stack.pop_back();
      const int y = int(j / width), x = int(j % width);
      for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, height - 1); ++ny) {
        for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, width - 1); ++nx) {
          const std::size_t k = std::size_t(ny) * width + nx;
          if (mark[k] == kWeak) {
            mark[k] = kStrong;
            stack.push_back(k);
          }
        }
      }
    }
  }
  forEachRow(0, height, [&](int y) {
    std::uint8_t* row = mark.data() + std::size_t(y) * width;
    for (int x = 0; x < width; ++x) row[x] = row[x] == kStrong ? 1 : 0;
  });
  return edges;
}

}  // namespace gradbin
