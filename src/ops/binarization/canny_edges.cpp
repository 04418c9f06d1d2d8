#include "ops/binarization/canny_edges.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/parallel.h"

namespace gradbin {

namespace {

constexpr double kSigma = 1.4142135623730951;
constexpr int kRadius = 5;  // ceil(3 sigma)
constexpr double kShareBelowHigh = 0.7;
constexpr float kLowToHigh = 0.4f;
// Bins over the squared magnitudes: fine enough that the 70 % point, which
// lies low on a page, is placed to within a fraction of a percent.
constexpr int kSquareBins = 1 << 16;
constexpr float kTan22 = 0.41421356f;  // tan(22.5°): splits the four directions

enum Mark : std::uint8_t { kNone = 0, kWeak = kCannyWeak, kStrong = kCannyStrong };

// The Gaussian's two passes over a row. Each pixel's taps are summed in a
// register in the order of the taps, so the sums are the same in any vector
// width: the AVX2 clone (no fused multiply-add) gives the baseline's floats.
[[gnu::target_clones("avx2", "default")]] void smoothAlongRow(const float* __restrict kernel,
                                                               const float* __restrict padded, int width,
                                                               float* __restrict out) {
#pragma omp simd
  for (int x = 0; x < width; ++x) {
    float sum = 0.0f;
    for (int i = 0; i < 2 * kRadius + 1; ++i) sum += kernel[i] * padded[x + i];
    out[x] = sum;
  }
}

[[gnu::target_clones("avx2", "default")]] void smoothDownRows(const float* __restrict kernel,
                                                               const float* const* rows, int width,
                                                               float* __restrict out) {
#pragma omp simd
  for (int x = 0; x < width; ++x) {
    float sum = 0.0f;
    for (int i = 0; i < 2 * kRadius + 1; ++i) sum += kernel[i] * rows[i][x];
    out[x] = sum;
  }
}

// Sobel's differences of a row of smoothed rows; the border columns repeat.
[[gnu::target_clones("avx2", "default")]] void sobelRow(const float* __restrict up, const float* __restrict mid,
                                                         const float* __restrict down, int width,
                                                         float* __restrict gxs, float* __restrict gys) {
  const auto at = [=](int x, int l, int r) {
    gxs[x] = (up[r] + 2 * mid[r] + down[r]) - (up[l] + 2 * mid[l] + down[l]);
    gys[x] = (down[l] + 2 * down[x] + down[r]) - (up[l] + 2 * up[x] + up[r]);
  };
  at(0, 0, std::min(1, width - 1));
  for (int x = 1; x < width - 1; ++x) at(x, x - 1, x + 1);
  if (width > 1) at(width - 1, width - 2, width - 1);
}

[[gnu::target_clones("avx2", "default")]] void squaredMagnitudes(const float* __restrict gxs,
                                                                  const float* __restrict gys, int width,
                                                                  float* __restrict out) {
  for (int x = 0; x < width; ++x) out[x] = gxs[x] * gxs[x] + gys[x] * gys[x];
}

// The squared magnitudes, and the direction across the edge: horizontal or
// vertical within 22.5° of the axis, else the diagonal the gradient's signs
// give. The comparisons are combined as numbers so that the loop runs in
// vector code.
[[gnu::target_clones("avx2", "default")]] void magnitudesAndDirections(const float* __restrict gxs,
                                                                        const float* __restrict gys, int width,
                                                                        float* __restrict out,
                                                                        std::uint8_t* __restrict direction) {
  for (int x = 0; x < width; ++x) {
    const float gx = gxs[x], gy = gys[x];
    out[x] = gx * gx + gy * gy;
    const float ax = std::abs(gx), ay = std::abs(gy);
    const int horizontal = ay <= kTan22 * ax ? 1 : 0;
    const int vertical = ax <= kTan22 * ay ? 1 : 0;
    const int sameSign = (gx > 0) == (gy > 0) ? 1 : 0;
    const int diagonal =
        sameSign * int(EdgeDirection::Diagonal) + (1 - sameSign) * int(EdgeDirection::AntiDiagonal);
    const int slanted = vertical * int(EdgeDirection::Vertical) + (1 - vertical) * diagonal;
    direction[x] = std::uint8_t(horizontal * int(EdgeDirection::Horizontal) + (1 - horizontal) * slanted);
  }
}

// Gaussian smoothing, then squared Sobel magnitudes and the direction across
// each edge. Each thread takes a band of rows and keeps only the rows it
// needs: the rows smoothed along (a ring of 2 r + 1) and the smoothed rows
// (a ring of 3), so no plane of floats is written: the gradients of each row
// of the band, and of `margin` rows beyond it on either side within the
// picture, go in order to rowFn(band, first, last, y, squares, directions)
// for the band [first, last), from the band's thread (the directions only
// with kDirections, else null); the rows it is handed are gone after the
// call.
template <bool kDirections, typename RowFn>
void forEachGradientRow(const std::uint8_t* grey, int width, int height, int margin, RowFn rowFn) {
  constexpr int kTaps = 2 * kRadius + 1;
  float kernel[kTaps];
  float total = 0;
  for (int i = -kRadius; i <= kRadius; ++i) {
    total += kernel[i + kRadius] = float(std::exp(-i * i / (2 * kSigma * kSigma)));
  }
  for (float& weight : kernel) weight /= total;

  forEachBand(height, [&](int band, std::int64_t bandFirst, std::int64_t bandLast) {
    const int first = std::max(int(bandFirst) - margin, 0), last = std::min(int(bandLast) + margin, height);
    std::vector<float> padded(std::size_t(width) + 2 * kRadius);
    std::vector<float> alongRows(std::size_t(kTaps) * width), smoothedRows(std::size_t(3) * width);
    auto alongRow = [&](int u) {
      return alongRows.data() + std::size_t(((u % kTaps) + kTaps) % kTaps) * width;
    };
    auto smoothedRow = [&](int r) { return smoothedRows.data() + std::size_t(r % 3) * width; };
    auto smoothAlong = [&](int u) {
      const std::uint8_t* in = grey + std::size_t(std::clamp(u, 0, height - 1)) * width;
      for (int i = 0; i < kRadius; ++i) {
        padded[i] = in[0];
        padded[kRadius + width + i] = in[width - 1];
      }
      for (int x = 0; x < width; ++x) padded[kRadius + x] = in[x];
      smoothAlongRow(kernel, padded.data(), width, alongRow(u));
    };
    auto smoothDown = [&](int r) {
      const float* rows[kTaps];
      for (int i = 0; i < kTaps; ++i) rows[i] = alongRow(r + i - kRadius);
      smoothDownRows(kernel, rows, width, smoothedRow(r));
    };
    std::vector<float> gradientsX(static_cast<std::size_t>(width)), gradientsY(gradientsX.size());
    std::vector<float> squares(gradientsX.size());
    std::vector<std::uint8_t> directions(gradientsX.size());
    auto gradientRow = [&](int y) {
      const float* up = smoothedRow(std::max(y - 1, 0));
      const float* mid = smoothedRow(y);
      const float* down = smoothedRow(std::min(y + 1, height - 1));
      float* __restrict out = squares.data();
      float* __restrict gxs = gradientsX.data();
      float* __restrict gys = gradientsY.data();
      sobelRow(up, mid, down, width, gxs, gys);
      std::uint8_t* __restrict direction = directions.data();
      if constexpr (!kDirections) {
        squaredMagnitudes(gxs, gys, width, out);
        rowFn(band, int(bandFirst), int(bandLast), y, static_cast<const float*>(out), nullptr);
        return;
      }
      magnitudesAndDirections(gxs, gys, width, out, direction);
      rowFn(band, int(bandFirst), int(bandLast), y, static_cast<const float*>(out),
            reinterpret_cast<const EdgeDirection*>(direction));
    };

    if (first < last) {
      // Smoothed rows first - 1 .. last (within the picture) give the
      // gradients of rows first .. last - 1.
      const int smoothedFirst = std::max(first - 1, 0), smoothedLast = std::min(last, height - 1);
      int nextAlong = smoothedFirst - kRadius;
      for (int r = smoothedFirst; r <= smoothedLast; ++r) {
        for (; nextAlong <= r + kRadius; ++nextAlong) smoothAlong(nextAlong);
        smoothDown(r);
        if (r - 1 >= first && r - 1 < last) gradientRow(r - 1);
      }
      if (last == height) gradientRow(height - 1);
    }
  });
}

// The bin of a square among kSquareBins over 0 .. largest, `scale` being
// (kSquareBins - 1) / largest: it grows with the square, the product and
// the cut to a whole number being monotonic.
inline int squareBin(float square, float scale) { return int(square * scale); }

// The first of `binCount` bins at which more than kShareBelowHigh of
// `count` values are counted (the last bin when none is).
int binPassingShare(const std::int64_t* bins, int binCount, std::int64_t count) {
  std::int64_t below = 0;
  int bin = 0;
  for (; bin < binCount - 1; ++bin) {
    below += bins[bin];
    if (double(below) > kShareBelowHigh * double(count)) break;
  }
  return bin;
}

// The squares counted by their leading bits: floats of no sign order as
// their bits do, so the squares that share their exponent and first
// kGroupMantissaBits bits of mantissa form a group spanning an interval of
// values, 1 / 128 of its own size wide: few enough groups to stay in cache,
// and the squares near the threshold in the one group that holds it are few.
// A square is at most 2 (4 * 255)^2, below 2^22; those below 2^-24 share the
// first group.
constexpr int kGroupMantissaBits = 7;
constexpr int kGroupShift = 23 - kGroupMantissaBits;
constexpr std::uint32_t kFirstGroupExponent = 127 - 24;
constexpr std::uint32_t kGroupsBelow = kFirstGroupExponent << kGroupMantissaBits;
constexpr int kGroups = int(((127 + 22) << kGroupMantissaBits) - kGroupsBelow);

constexpr int kCountCopies = 4;

inline int groupOf(float square) {
  const int group = int(std::bit_cast<std::uint32_t>(square) >> kGroupShift) - int(kGroupsBelow);
  return std::clamp(group, 0, kGroups - 1);
}

// The group of squares in which more than kShareBelowHigh of them are
// counted: the bins its squares may fall in, and how many squares lie in
// the groups before it. Every square of the bins before its first lies in
// those groups, so the high threshold's bin is the first of its bins at
// which `before` and its own squares up to that bin pass the share.
struct ShareGroup {
  float lowest, highest;  // its squares lie in [lowest, highest]
  int firstBin, lastBin;
  std::int64_t before;
};

ShareGroup groupPassingShare(const std::vector<std::int64_t>& groups, std::int64_t count, float largest,
                             float scale) {
  ShareGroup found{};
  const int group = binPassingShare(groups.data(), kGroups, count);
  for (int g = 0; g < group; ++g) found.before += groups[std::size_t(g)];
  found.lowest = group == 0 ? 0.0f : std::bit_cast<float>((group + kGroupsBelow) << kGroupShift);
  found.highest = std::min(largest, std::bit_cast<float>(((group + 1 + kGroupsBelow) << kGroupShift) - 1));
  found.firstBin = std::min(squareBin(found.lowest, scale), kSquareBins - 1);
  found.lastBin = std::min(squareBin(found.highest, scale), kSquareBins - 1);
  return found;
}

// Hysteresis: weak pixels joined to a strong one through weak ones stay,
// marked kReached as they are taken up, strong ones too. Which pixels are
// joined does not depend on the order they are found in. Each band of rows
// first grows from its strong pixels within its own rows, side by side; then
// growth goes on, over the whole picture, from the pixels reached on either
// side of each cut between bands. A weak pixel joined to a strong one is
// reached: the first step of its path that leaves the pixels reached in the
// bands crosses a cut, and the second stage starts there.
constexpr std::uint8_t kReached = 3;

void growFromStrong(std::uint8_t* mark, int width, int height) {
  struct Position {
    int x, y;
  };
  constexpr int kAroundX[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
  constexpr int kAroundY[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
  std::ptrdiff_t around[8];
  for (int n = 0; n < 8; ++n) around[n] = std::ptrdiff_t(kAroundY[n]) * width + kAroundX[n];
  // Grows from the pixels on `stack` within rows [top, bottom); the
  // neighbours of a pixel inside those rows' frame are found by offsets.
  auto grow = [&](std::vector<Position>& stack, int top, int bottom) {
    auto reach = [&](std::size_t k, int x, int y) {
      if (mark[k] != kWeak) return;
      mark[k] = kReached;
      stack.push_back({x, y});
    };
    while (!stack.empty()) {
      const Position p = stack.back();
      stack.pop_back();
      const std::size_t j = std::size_t(p.y) * width + p.x;
      if (p.x > 0 && p.y > top && p.x < width - 1 && p.y < bottom - 1) {
        for (int n = 0; n < 8; ++n) reach(j + around[n], p.x + kAroundX[n], p.y + kAroundY[n]);
        continue;
      }
      for (int ny = std::max(p.y - 1, top); ny <= std::min(p.y + 1, bottom - 1); ++ny) {
        for (int nx = std::max(p.x - 1, 0); nx <= std::min(p.x + 1, width - 1); ++nx) {
          reach(std::size_t(ny) * width + nx, nx, ny);
        }
      }
    }
  };
  std::vector<int> cuts(std::size_t(threadCount()), 0);
  forEachBand(height, int(cuts.size()), [&](int band, std::int64_t first, std::int64_t last) {
    cuts[std::size_t(band)] = int(first);
    std::vector<Position> stack;
    // The strong pixels are few: memchr finds the next in vector steps.
    std::uint8_t* const begin = mark + std::size_t(first) * width;
    std::uint8_t* const end = mark + std::size_t(last) * width;
    for (std::uint8_t* at = begin; at < end; ++at) {
      at = static_cast<std::uint8_t*>(std::memchr(at, kStrong, std::size_t(end - at)));
      if (!at) break;
      const std::size_t i = std::size_t(at - mark);
      *at = kReached;
      stack.push_back({int(i % std::size_t(width)), int(i / std::size_t(width))});
      grow(stack, int(first), int(last));
    }
  });
  std::vector<Position> stack;
  for (const int cut : cuts) {
    if (cut <= 0) continue;
    for (int y = cut - 1; y <= cut; ++y) {
      const std::uint8_t* row = mark + std::size_t(y) * width;
      for (int x = 0; x < width; ++x) {
        if (row[x] == kReached) stack.push_back({x, y});
      }
    }
  }
  grow(stack, 0, height);
}

constexpr int stepX(EdgeDirection direction) { return direction == EdgeDirection::Vertical ? 0 : 1; }
constexpr int stepY(EdgeDirection direction) {
  return direction == EdgeDirection::Horizontal ? 0 : direction == EdgeDirection::AntiDiagonal ? -1 : 1;
}

// `width` directions, a byte each, packed four to a byte into `out`.
void packDirections(const std::uint8_t* directions, int width, std::uint8_t* out) {
  const int whole = width / 4;
  for (int i = 0; i < whole; ++i) {
    const std::uint8_t* d = directions + 4 * i;
    out[i] = std::uint8_t(d[0] | d[1] << 2 | d[2] << 4 | d[3] << 6);
  }
  if (whole * 4 < width) {
    int last = 0;
    for (int x = whole * 4; x < width; ++x) last |= directions[x] << (2 * (x & 3));
    out[whole] = std::uint8_t(last);
  }
}

// The thinning of row y, whose squares are `mid` and the rows' above and
// below `up` and `down` (a row itself beyond the picture), into `out`: a
// pixel stays, kWeak at least `low`, kStrong at least `high`, where its
// square is no smaller than the neighbour's before it across the edge and
// larger than the one's after it.
void thinRow(int y, int height, int width, const float* up, const float* mid, const float* down,
             const std::uint8_t* direction, std::uint8_t* out, float low, float high) {
  auto thinAtBorder = [&](int x) {
    const float m = mid[x];
    out[x] = kNone;
    if (m < low) return;
    const EdgeDirection d = EdgeDirection(direction[x]);
    const int dx = stepX(d), dy = stepY(d);
    const float* rowBefore = dy > 0 ? up : dy < 0 ? down : mid;
    const float* rowAfter = dy > 0 ? down : dy < 0 ? up : mid;
    const float before = rowBefore[std::clamp(x - dx, 0, width - 1)];
    const float after = rowAfter[std::clamp(x + dx, 0, width - 1)];
    if (m >= before && m > after) out[x] = m >= high ? kStrong : kWeak;
  };
  if (y == 0 || y == height - 1 || width < 3) {
    for (int x = 0; x < width; ++x) thinAtBorder(x);
    return;
  }
  thinAtBorder(0);
  // Inside the frame all eight neighbours are read, and the two across the
  // edge chosen from them, so that the loop runs in vector code.
  static_assert(int(EdgeDirection::Horizontal) == 0 && int(EdgeDirection::Diagonal) == 1 &&
                int(EdgeDirection::Vertical) == 2 && int(EdgeDirection::AntiDiagonal) == 3);
  const float* __restrict upRow = up;
  const float* __restrict midRow = mid;
  const float* __restrict downRow = down;
  const std::uint8_t* __restrict across = direction;
  std::uint8_t* __restrict marks = out;
  const int last = width - 1;
  const float lowest = low, highest = high;
  for (int x = 1; x < last; ++x) {
    const float m = midRow[x];
    const float upLeft = upRow[x - 1], above = upRow[x], upRight = upRow[x + 1];
    const float left = midRow[x - 1], right = midRow[x + 1];
    const float downLeft = downRow[x - 1], below = downRow[x], downRight = downRow[x + 1];
    const int d = across[x];
    const float before = d == 0 ? left : d == 1 ? upLeft : d == 2 ? above : downLeft;
    const float after = d == 0 ? right : d == 1 ? downRight : d == 2 ? below : upRight;
    const int kept = (m >= lowest ? 1 : 0) & (m >= before ? 1 : 0) & (m > after ? 1 : 0);
    marks[x] = std::uint8_t(kept * (m >= highest ? int(kStrong) : int(kWeak)));
  }
  thinAtBorder(last);
}

}  // namespace

void cannyEdges(const std::uint8_t* grey, int width, int height, CannyEdges& edges,
                const std::function<void(int)>& stageDone) {
  const std::size_t count = std::size_t(width) * height;
  edges.isEdge.resize(count);
  edges.across.resize(count);
  const int stride = packedDirectionsStride(width);
  std::vector<std::uint8_t> packed(std::size_t(stride) * std::max(height, 0));
  cannyEdges(grey, width, height, edges.isEdge.data(), packed.data(), stageDone);
  for (int y = 0; y < height; ++y) {
    unpackDirections(packed.data() + std::size_t(y) * stride, width,
                     reinterpret_cast<std::uint8_t*>(edges.across.data()) + std::size_t(y) * width);
  }
}

void unpackDirections(const std::uint8_t* row, int width, std::uint8_t* out) {
  const int whole = width / 4;
  const std::uint8_t* __restrict in = row;
  std::uint8_t* __restrict to = out;
  for (int i = 0; i < whole; ++i) {
    const int packed = in[i];
    to[4 * i] = std::uint8_t(packed & 3);
    to[4 * i + 1] = std::uint8_t((packed >> 2) & 3);
    to[4 * i + 2] = std::uint8_t((packed >> 4) & 3);
    to[4 * i + 3] = std::uint8_t(packed >> 6);
  }
  for (int x = 4 * whole; x < width; ++x) to[x] = std::uint8_t((in[x >> 2] >> (2 * (x & 3))) & 3);
}

void cannyEdges(const std::uint8_t* grey, int width, int height, std::uint8_t* mark, std::uint8_t* across,
                const std::function<void(int)>& stageDone) {
  auto reached = [&](int percent) {
    if (stageDone) stageDone(percent);
  };
  const std::int64_t count = std::int64_t(width) * height;
  const std::size_t bands = std::size_t(threadCount());
  const int stride = packedDirectionsStride(width);
  // The gradients are found twice rather than kept in a plane of floats,
  // whose memory costs more to touch than finding them again: first the
  // directions, the largest square and the squares counted by group; then
  // the thinning, which also counts by bin the squares of the group where
  // the high threshold lies.
  struct BandCounts {
    std::uint32_t largest = 0;  // the bits of the largest square
    std::vector<std::int64_t> counts;
  };
  std::vector<BandCounts> byGroup(bands);
  for (BandCounts& band : byGroup) band.counts.assign(std::size_t(kCountCopies) * kGroups, 0);
  forEachGradientRow<true>(
      grey, width, height, 0,
      [&](int band, int, int, int y, const float* squares, const EdgeDirection* directions) {
        BandCounts& own = byGroup[std::size_t(band)];
        packDirections(reinterpret_cast<const std::uint8_t*>(directions), width,
                       across + std::size_t(y) * stride);
        // The largest found on the bits, which order as the
        // values do and give it in vector code.
        std::uint32_t largest = own.largest;
        for (int x = 0; x < width; ++x) largest = std::max(largest, std::bit_cast<std::uint32_t>(squares[x]));
        own.largest = largest;
        // Neighbours often share a group: each of four pixels in turn counts
        // in its own copy of the counts, so that no count waits on the one
        // before.
        std::int64_t* counts = own.counts.data();
        int x = 0;
        for (; x + kCountCopies <= width; x += kCountCopies) {
          for (int copy = 0; copy < kCountCopies; ++copy)
            ++counts[copy * kGroups + groupOf(squares[x + copy])];
        }
        for (; x < width; ++x) ++counts[groupOf(squares[x])];
      });
  std::uint32_t largestBits = 0;
  std::vector<std::int64_t> groups(kGroups, 0);
  for (const BandCounts& band : byGroup) {
    largestBits = std::max(largestBits, band.largest);
    for (std::size_t g = 0; g < band.counts.size(); ++g) groups[g % kGroups] += band.counts[g];
  }
  reached(50);
  const float largest = std::bit_cast<float>(largestBits);
  if (!(largest > 0)) {
    std::fill(mark, mark + count, 0);
    return;
  }
  const float scale = (kSquareBins - 1) / largest;
  const ShareGroup share = groupPassingShare(groups, count, largest, scale);
  // The thresholds each bin of the group would give. A pixel whose mark
  // the bin decides waits, with its square, until the group's squares are
  // counted by bin in the same sweep.
  auto highOf = [&](int bin) { return float(bin + 1) / scale; };
  auto lowOf = [&](float high) { return kLowToHigh * kLowToHigh * high; };
  // Marked with the extreme thresholds, a strong pixel is strong and a
  // pixel left out is out whichever bin it is; a weak one is undecided when
  // its square reaches the least high threshold or not the most low one.
  const float surelyStrong = highOf(share.lastBin), surelyOut = lowOf(highOf(share.firstBin));
  const float maybeStrong = highOf(share.firstBin), maybeOut = lowOf(surelyStrong);
  struct Undecided {
    std::size_t at;
    float square;
  };
  struct BandThinning {
    std::vector<float> ring;               // the squares of the last three rows
    std::vector<std::uint8_t> directions;  // the row thinned, unpacked
    std::vector<std::int64_t> groupBins;
    std::vector<Undecided> undecided;
  };
  std::vector<BandThinning> thinnings(bands);
  for (BandThinning& band : thinnings) {
    band.ring.resize(std::size_t(3) * width);
    band.directions.resize(std::size_t(width));
    band.groupBins.resize(std::size_t(share.lastBin - share.firstBin + 1));
  }
  forEachGradientRow<false>(
      grey, width, height, 1,
      [&](int band, int first, int last, int y, const float* squares, const EdgeDirection*) {
        BandThinning& own = thinnings[std::size_t(band)];
        auto row = [&](int r) { return own.ring.data() + std::size_t(r % 3) * width; };
        std::copy(squares, squares + width, row(y));
        auto thin = [&](int r, const float* up, const float* down) {
          unpackDirections(across + std::size_t(r) * stride, width, own.directions.data());
          const float* mid = row(r);
          std::uint8_t* marks = mark + std::size_t(r) * width;
          thinRow(r, height, width, up, mid, down, own.directions.data(), marks, surelyOut, surelyStrong);
          for (int x = 0; x < width; ++x) {
            const float m = mid[x];
            if (m >= share.lowest && m <= share.highest)
              ++own.groupBins[std::size_t(squareBin(m, scale) - share.firstBin)];
            if (marks[x] == kWeak && (m >= maybeStrong || m < maybeOut))
              own.undecided.push_back({std::size_t(r) * width + x, m});
          }
        };
        if (y - 1 >= first && y - 1 < last) thin(y - 1, row(std::max(y - 2, 0)), row(y));
        if (y == height - 1 && y >= first && y < last) thin(y, row(std::max(y - 1, 0)), row(y));
      });
  std::vector<std::int64_t> groupBins(std::size_t(share.lastBin - share.firstBin + 1), 0);
  for (const BandThinning& band : thinnings) {
    for (std::size_t bin = 0; bin < band.groupBins.size(); ++bin) groupBins[bin] += band.groupBins[bin];
  }
  groupBins.insert(groupBins.begin(), share.before);
  const int passedAt = binPassingShare(groupBins.data(), int(groupBins.size()), count);
  const int highBin = std::min(share.firstBin - 1 + passedAt, kSquareBins - 1);
  const float high = highOf(highBin), low = lowOf(high);
  for (const BandThinning& band : thinnings) {
    for (const Undecided& pixel : band.undecided)
      mark[pixel.at] = pixel.square >= high ? kStrong : pixel.square >= low ? kWeak : kNone;
  }
  reached(70);

  keepJoinedToStrong(mark, width, height);
}

void keepJoinedToStrong(std::uint8_t* mark, int width, int height) {
  growFromStrong(mark, width, height);
  forEachRow(0, height, [&](int y) {
    std::uint8_t* __restrict row = mark + std::size_t(y) * width;
    const int count = width;
    for (int x = 0; x < count; ++x) row[x] = row[x] == kReached ? 1 : 0;
  });
}

}  // namespace gradbin
