#include "ops/binarization/binarize_howe.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "ops/binarization/grid_max_flow.h"
#include "ops/binarization/thinned_gradients.h"
#include "platform/parallel.h"

namespace gradbin {

// N. R. Howe, 2011, "A Laplacian energy for document binarization" (ICDAR
// 2011), and 2013, "Document binarization with automatic parameter tuning"
// (IJDAR 16). The page is labelled ink or paper by the least cut of an
// energy on the 4-connected grid:
// - each pixel pays its Laplacian (4-neighbour kernel, on 0..255 levels) for
//   the paper label and minus it for ink, so the dark side of every edge
//   leans to ink and the light side to paper;
// - neighbours with different labels pay c, except across a Canny edge,
//   where the link between the edge pixel and its lighter neighbour is free:
//   the cut runs along the edges, the edge pixel with the ink.
// The Laplacian says nothing away from edges, where the papers bias the
// label instead. Our bias, a principled stand-in: the pixels with no Canny
// edge within the reach of the detector's smoothing (5 pixels, 3 sigma) are
// fixed by their level against the level between ink and paper that the
// edges near them show (MiddleLevels), so that the inside of a stroke too
// broad for its edges to reach stays ink and plain paper stays paper; such
// pixels leave the graph, and the cut decides only near edges. A page
// without edges is paper.
//
// Tuning (2013): the setting whose result changes least when c or the high
// threshold moves to a neighbouring value (the paper's instability, eq. 9:
// the mean count of pixels that change). The paper tries the whole grid of
// 33 values of c (20..5120, a quarter octave apart) by 11 high thresholds
// (0.15..0.65) and keeps the stable region nearest the middle: a cut of a
// full page takes long, so we take c a whole octave apart (9 values) and
// walk from the middle of the grid (c 320, high 0.4) to the neighbour of
// least instability while it is less than here, which reaches that region
// in some ten to twenty cuts. The low threshold is 0.4 of the high one, as
// usual; the high one is a share of the page's largest gradient. Each cut
// starts from the flow of the one before, which gives the same cut for less
// work when the settings are close (GridMaxFlow::resolve).

namespace {

constexpr double kLowToHigh = 0.4;
constexpr int kEdgeReach = 5;
constexpr int kSideReach = 2;  // the smoothing's sigma, rounded up
// Blocks over which the level between ink and paper is gathered: 32 pixels,
// and two blocks around, some lines of text at the contests' resolutions.
constexpr int kBlockSide = 32, kBlockReach = 2;
constexpr double kLowestHigh = 0.15, kHighStep = 0.05;
constexpr int kHighCount = 11;
constexpr int kSmallestSmoothness = 20, kSmoothnessCount = 9;  // 20 .. 5120, doubling

struct Setting {
  int smoothness;
  double high;
};

// Whether each pixel has an edge within kEdgeReach, in each direction.
std::vector<std::uint8_t> nearEdges(const std::vector<std::uint8_t>& edges, int width, int height) {
  std::vector<std::uint8_t> across(edges.size(), 0);
  forEachRow(0, height, [&](int y) {
    const std::uint8_t* row = edges.data() + std::size_t(y) * width;
    std::uint8_t* out = across.data() + std::size_t(y) * width;
    int last = -kEdgeReach - 1;  // nearest edge to the left
    for (int x = 0; x < width; ++x) {
      if (row[x]) last = x;
      out[x] = x - last <= kEdgeReach;
    }
    last = width + kEdgeReach + 1;
    for (int x = width - 1; x >= 0; --x) {
      if (row[x]) last = x;
      out[x] |= last - x <= kEdgeReach;
    }
  });
  std::vector<std::uint8_t> near(edges.size(), 0);
  std::vector<int> count(std::size_t(width), 0);
  for (int y = 0; y < std::min(kEdgeReach, height); ++y) {
    for (int x = 0; x < width; ++x) count[std::size_t(x)] += across[std::size_t(y) * width + x];
  }
  for (int y = 0; y < height; ++y) {
    if (y + kEdgeReach < height) {
      for (int x = 0; x < width; ++x) count[std::size_t(x)] += across[std::size_t(y + kEdgeReach) * width + x];
    }
    if (y - kEdgeReach - 1 >= 0) {
      for (int x = 0; x < width; ++x) count[std::size_t(x)] -= across[std::size_t(y - kEdgeReach - 1) * width + x];
    }
    for (int x = 0; x < width; ++x) near[std::size_t(y) * width + x] = count[std::size_t(x)] > 0;
  }
  return near;
}

// The darkest and the lightest level within kSideReach of each pixel (the
// square cut by the page's borders), the same for every high threshold.
struct SideLevels {
  std::vector<std::uint8_t> darkest, lightest;

  SideLevels(const std::uint8_t* grey, int width, int height)
      : darkest(std::size_t(width) * height), lightest(darkest.size()) {
    std::vector<std::uint8_t> rowDarkest(darkest.size()), rowLightest(darkest.size());
    forEachRow(0, height, [&](int y) {
      const std::uint8_t* row = grey + std::size_t(y) * width;
      for (int x = 0; x < width; ++x) {
        std::uint8_t low = 255, high = 0;
        for (int u = std::max(x - kSideReach, 0); u <= std::min(x + kSideReach, width - 1); ++u) {
          low = std::min(low, row[u]);
          high = std::max(high, row[u]);
        }
        rowDarkest[std::size_t(y) * width + x] = low;
        rowLightest[std::size_t(y) * width + x] = high;
      }
    });
    forEachRow(0, height, [&](int y) {
      for (int x = 0; x < width; ++x) {
        std::uint8_t low = 255, high = 0;
        for (int v = std::max(y - kSideReach, 0); v <= std::min(y + kSideReach, height - 1); ++v) {
          low = std::min(low, rowDarkest[std::size_t(v) * width + x]);
          high = std::max(high, rowLightest[std::size_t(v) * width + x]);
        }
        darkest[std::size_t(y) * width + x] = low;
        lightest[std::size_t(y) * width + x] = high;
      }
    });
  }
};

// The level between ink and paper near each pixel, from the edges around it.
// Canny's edge pixels lie on the smoothed picture's steepest slope, on either
// side of the true border, so each gives the level halfway between the
// darkest and lightest levels within kSideReach, weighted by their
// difference: a faint stain's border counts little beside a stroke's. The
// weighted mean is taken over the blocks of kBlockSide within kBlockReach
// blocks of the pixel's own, and over the page; the lower of the two counts,
// so that a stain whose own border is the only edge near it does not pass
// for ink.
class MiddleLevels {
 public:
  MiddleLevels(const SideLevels& sides, const std::vector<std::uint8_t>& edges, int width, int height)
      : across_((width + kBlockSide - 1) / kBlockSide), down_((height + kBlockSide - 1) / kBlockSide) {
    const std::size_t blocks = std::size_t(across_) * std::size_t(down_);
    std::vector<double> weighted(blocks, 0), weights(blocks, 0);
    double allWeighted = 0, allWeights = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (!edges[std::size_t(y) * width + x]) continue;
        const int darkest = sides.darkest[std::size_t(y) * width + x];
        const int lightest = sides.lightest[std::size_t(y) * width + x];
        const double weight = lightest - darkest, middle = (darkest + lightest) / 2.0;
        const std::size_t block = std::size_t(y / kBlockSide) * across_ + std::size_t(x / kBlockSide);
        weighted[block] += weight * middle;
        weights[block] += weight;
        allWeighted += weight * middle;
        allWeights += weight;
      }
    }
    any_ = allWeights > 0;
    if (!any_) return;
    const double page = allWeighted / allWeights;
    middles_.assign(blocks, float(page));
    for (int by = 0; by < down_; ++by) {
      for (int bx = 0; bx < across_; ++bx) {
        double sum = 0, total = 0;
        for (int v = std::max(by - kBlockReach, 0); v <= std::min(by + kBlockReach, down_ - 1); ++v) {
          for (int u = std::max(bx - kBlockReach, 0); u <= std::min(bx + kBlockReach, across_ - 1); ++u) {
            sum += weighted[std::size_t(v) * across_ + u];
            total += weights[std::size_t(v) * across_ + u];
          }
        }
        if (total > 0) middles_[std::size_t(by) * across_ + bx] = float(std::min(page, sum / total));
      }
    }
  }

  bool any() const noexcept { return any_; }
  float at(int x, int y) const noexcept {
    return middles_[std::size_t(y / kBlockSide) * across_ + std::size_t(x / kBlockSide)];
  }

 private:
  int across_, down_;
  bool any_ = false;
  std::vector<float> middles_;
};

// The energy of one page, ready to be cut for any setting.
class HoweEnergy {
 public:
  HoweEnergy(const std::uint8_t* grey, int width, int height)
      : grey_(grey), width_(width), height_(height), count_(std::size_t(width) * height),
        thinned_(thinnedGradients(grey, width, height)), sides_(grey, width, height), laplacian_(count_) {
    forEachRow(0, height, [&](int y) {
      // Beyond the borders by point reflection (2 v(0) - v(1)): a slope
      // meeting the border has no Laplacian there.
      const std::uint8_t* row = grey + std::size_t(y) * width;
      auto level = [&](int x, int v) {
        const int inside = v < 0 ? 1 : v >= height ? height - 2 : v;
        const int u = x < 0 ? 1 : x >= width ? width - 2 : x;
        const int reflected = grey[std::size_t(std::clamp(inside, 0, height - 1)) * width +
                                   std::size_t(std::clamp(u, 0, width - 1))];
        return (v < 0 || v >= height || x < 0 || x >= width) ? 2 * row[std::clamp(x, 0, width - 1)] - reflected
                                                            : reflected;
      };
      for (int x = 0; x < width; ++x) {
        const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
        const int sum = border ? level(x, y - 1) + level(x, y + 1) + level(x - 1, y) + level(x + 1, y)
                               : grey[std::size_t(y - 1) * width + x] + grey[std::size_t(y + 1) * width + x] +
                                     row[x - 1] + row[x + 1];
        laplacian_[std::size_t(y) * width + x] = std::int16_t(sum - 4 * row[x]);
      }
    });
  }

  // Labels `labels` 1 for ink, 0 for paper.
  void cut(const Setting& setting, std::uint8_t* labels) {
    useHigh(setting.high);
    const int c = std::min(setting.smoothness, GridMaxFlow::kLargestLink);
    if (!anyEdge_) {
      std::memset(labels, 0, count_);
      return;
    }
    // A pixel far from edges keeps its label whatever the cut: it leaves the
    // graph, and each link from it to a pixel near an edge becomes that
    // pixel's pull towards the far pixel's label.
    const auto node = [&](int x, int y) {
      const std::size_t i = std::size_t(y) * width_ + x;
      GridMaxFlow::Node links{0, 0, 0};
      if (kind_[i] != kNear) return links;
      links.terminal = 2 * std::int32_t(laplacian_[i]);
      auto link = [&](bool inside, std::size_t j, bool cut) -> std::uint16_t {
        if (!inside || cut) return 0;
        if (kind_[j] == kNear) return std::uint16_t(c);
        links.terminal += kind_[j] == kFarInk ? c : -c;
        return 0;
      };
      link(x > 0, i - 1, x > 0 && (cut_[i - 1] & kCutRight));
      link(y > 0, i - std::size_t(width_), y > 0 && (cut_[i - std::size_t(width_)] & kCutDown));
      links.right = link(x + 1 < width_, i + 1, cut_[i] & kCutRight);
      links.down = link(y + 1 < height_, i + std::size_t(width_), cut_[i] & kCutDown);
      return links;
    };
    // With the same edges only the links of the pixels near them change.
    if (edgesChanged_) {
      solver_.resolve(width_, height_, node);
      edgesChanged_ = false;
    } else {
      solver_.resolve(width_, height_, nearPixels_, node);
    }
    forEachRow(0, height_, [&](int y) {
      for (int x = 0; x < width_; ++x) {
        const std::size_t i = std::size_t(y) * width_ + x;
        labels[i] = kind_[i] == kNear ? solver_.onSourceSide(x, y) : kind_[i] == kFarInk;
      }
    });
  }

 private:
  enum Kind : std::uint8_t { kNear, kFarInk, kFarPaper };
  enum Cut : std::uint8_t { kCutRight = 1, kCutDown = 2 };

  void useHigh(double high) {
    if (high == high_) return;
    high_ = high;
    hysteresisEdges(thinned_, width_, height_, high, kLowToHigh * high, edges_);
    const MiddleLevels middles(sides_, edges_, width_, height_);
    anyEdge_ = middles.any();
    if (!anyEdge_) return;
    const std::vector<std::uint8_t> near = nearEdges(edges_, width_, height_);
    kind_.resize(count_);
    cut_.resize(count_);
    forEachRow(0, height_, [&](int y) {
      for (int x = 0; x < width_; ++x) {
        const std::size_t i = std::size_t(y) * width_ + x;
        kind_[i] = near[i] ? kNear : grey_[i] < middles.at(x, y) ? kFarInk : kFarPaper;
        // The link from an edge pixel to a lighter neighbour is cut.
        auto cutTo = [&](std::size_t j) {
          return (edges_[i] && grey_[j] > grey_[i]) || (edges_[j] && grey_[i] > grey_[j]);
        };
        cut_[i] = std::uint8_t((x + 1 < width_ && cutTo(i + 1) ? kCutRight : 0) |
                               (y + 1 < height_ && cutTo(i + std::size_t(width_)) ? kCutDown : 0));
      }
    });
    nearPixels_.clear();
    for (std::size_t i = 0; i < count_; ++i) {
      if (kind_[i] == kNear) nearPixels_.push_back(std::int32_t(i));
    }
    edgesChanged_ = true;
  }

  const std::uint8_t* grey_;
  int width_, height_;
  std::size_t count_;
  std::vector<std::uint16_t> thinned_;
  SideLevels sides_;
  std::vector<std::int16_t> laplacian_;
  double high_ = -1;
  bool anyEdge_ = false;
  std::vector<std::uint8_t> edges_, kind_, cut_;
  std::vector<std::int32_t> nearPixels_;  // y * width + x
  bool edgesChanged_ = true;              // since the last cut
  GridMaxFlow solver_;
};

// One cut's labels, a bit a pixel.
using Labels = std::vector<std::uint64_t>;

// The settings tried on one page, each cut once, and the descent over them.
class Tuning {
 public:
  Tuning(HoweEnergy& energy, std::size_t count, std::vector<int> smoothness, std::vector<double> high)
      : energy_(energy), count_(count), smoothness_(std::move(smoothness)), high_(std::move(high)),
        cuts_(smoothness_.size() * high_.size()), plane_(count) {}

  // From the middle setting, steps to the neighbouring setting of least
  // instability while that is less than here: the stable region nearest the
  // middle, not a far one (all paper at the largest c is stable too).
  const Labels& descend(const ProgressFn& progress) {
    int c = int(smoothness_.size()) / 2, t = int(high_.size()) / 2;
    cutAround(c, t, progress);
    double here = instability(c, t, progress);
    while (true) {
      int bestC = c, bestT = t;
      double best = here;
      for (const auto& [dc, dt] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        if (!inside(c + dc, t + dt)) continue;
        const double there = instability(c + dc, t + dt, progress);
        if (there < best) {
          best = there;
          bestC = c + dc;
          bestT = t + dt;
        }
      }
      if (bestC == c && bestT == t) return labels(c, t, progress);
      c = bestC;
      t = bestT;
      here = best;
      cutAround(c, t, progress);
    }
  }

 private:
  bool inside(int c, int t) const {
    return c >= 0 && t >= 0 && c < int(smoothness_.size()) && t < int(high_.size());
  }

  // Cuts every setting a step from (c, t) looks at: the settings two steps
  // away at most. The same cuts the step would make one by one, made in an
  // order where each starts from a flow close to its own: those of one high
  // threshold together (one set of edges), c rising, then falling for the
  // next threshold.
  void cutAround(int c, int t, const ProgressFn& progress) {
    for (int dt = -2; dt <= 2; ++dt) {
      const int reach = 2 - std::abs(dt);
      const bool rising = (t + dt) % 2 == 0;
      for (int k = -reach; k <= reach; ++k) {
        const int dc = rising ? k : -k;
        if (inside(c + dc, t + dt)) labels(c + dc, t + dt, progress);
      }
    }
  }

  const Labels& labels(int c, int t, const ProgressFn& progress) {
    Labels& cut = cuts_[std::size_t(c) * high_.size() + std::size_t(t)];
    if (!cut.empty()) return cut;
    energy_.cut({smoothness_[std::size_t(c)], high_[std::size_t(t)]}, plane_.data());
    cut.assign((count_ + 63) / 64, 0);
    const std::size_t whole = count_ / 64;
    for (std::size_t w = 0; w < whole; ++w) {
      const std::uint8_t* ink = plane_.data() + 64 * w;
      std::uint64_t bits = 0;
      for (int b = 0; b < 64; ++b) bits |= std::uint64_t(ink[b]) << b;
      cut[w] = bits;
    }
    for (std::size_t i = 64 * whole; i < count_; ++i) cut[i / 64] |= std::uint64_t(plane_[i]) << (i % 64);
    // Each cut is a share of the most a descent can take.
    ++done_;
    if (progress) progress(5 + int(90 * std::min<std::size_t>(done_, cuts_.size()) / cuts_.size()));
    return cut;
  }

  // The mean count of pixels that change when c or the high threshold moves
  // to a neighbouring value (2013, eq. 9); neighbours beyond the ranges are
  // left out.
  double instability(int c, int t, const ProgressFn& progress) {
    std::int64_t changed = 0;
    int neighbours = 0;
    for (const auto& [dc, dt] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
      if (!inside(c + dc, t + dt)) continue;
      const Labels& here = labels(c, t, progress);
      const Labels& there = labels(c + dc, t + dt, progress);
      for (std::size_t w = 0; w < here.size(); ++w) changed += std::popcount(here[w] ^ there[w]);
      ++neighbours;
    }
    return neighbours ? double(changed) / neighbours : 0;
  }

  HoweEnergy& energy_;
  std::size_t count_;
  std::vector<int> smoothness_;
  std::vector<double> high_;
  std::vector<Labels> cuts_;
  std::vector<std::uint8_t> plane_;
  std::size_t done_ = 0;
};

}  // namespace

void binarizeHowe(const std::uint8_t* grey, int width, int height, int smoothness, double high,
                  std::uint8_t* result, const ProgressFn& progress) {
  if (width <= 0 || height <= 0) return;
  HoweEnergy energy(grey, width, height);
  if (progress) progress(5);
  std::vector<int> smoothnessValues;
  if (smoothness > 0) {
    smoothnessValues.push_back(smoothness);
  } else {
    for (int k = 0; k < kSmoothnessCount; ++k) smoothnessValues.push_back(kSmallestSmoothness << k);
  }
  std::vector<double> highValues;
  if (high > 0) {
    highValues.push_back(high);
  } else {
    for (int k = 0; k < kHighCount; ++k) highValues.push_back(kLowestHigh + kHighStep * k);
  }
  const std::size_t count = std::size_t(width) * height;
  Tuning tuning(energy, count, std::move(smoothnessValues), std::move(highValues));
  const Labels& labels = tuning.descend(progress);
  for (std::size_t i = 0; i < count; ++i) result[i] = (labels[i / 64] >> (i % 64)) & 1 ? 0 : 255;
  if (progress) progress(100);
}
}  // namespace gradbin
