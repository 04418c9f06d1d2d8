#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "ops/binarization/canny_edges.h"
#include "ops/binarization/grey_closing.h"
#include "ops/binarization/threshold_methods.h"
#include "ops/binarization/window_sums.h"
#include "image/pixel_grid.h"
#include "ops/page/components.h"
#include "platform/large_buffer.h"
#include "platform/parallel.h"

namespace gradbin {

// The recommended method for pages: the stroke-edge threshold of B. Su, S. Lu,
// C. L. Tan, 2013, "Robust document image binarization technique for
// degraded document images" (IEEE Transactions on Image Processing 22(4)),
// with the page divided by its estimated background as in S. Lu, B. Su,
// C. L. Tan, 2010, "Document image binarization using background estimation
// and stroke edges" (IJDAR 13(4)), whose method won DIBCO 2009:
//  1. adaptive contrast a C + (1 - a)(max - min) over each 3 x 3 neighbourhood,
//     C = (max - min) / (max + min + e) the local contrast, a = (sd / 128)^g
//     from the picture's standard deviation sd, g = 1, levels on 0..1;
//  2. Otsu's threshold on the contrast marks the high-contrast pixels, and
//     those on Canny's edges are the stroke edge pixels; after step 3 we
//     keep, as Canny's own hysteresis does, the pixels of a chain of edges
//     that holds such a pixel down to half the threshold, where they rise
//     above the contrasts' noise (strokeEdges);
//  3. the stroke width EW is the most frequent distance along a row from an
//     edge where the levels fall to the next edge; the window side is
//     W = 2 EW + 1;
//  4. background: a grey closing over the window (strokes are narrower than
//     it) smoothed by the window's mean; each level becomes its share of the
//     background, which flattens shading, stains and uneven light. The tests
//     of step 6 against the paper and the ink run on that page; the edges
//     stay those of the picture, whose contrast is local already (on the
//     divided page, a stroke wider than the window would grow edges inside
//     it);
//  5. ink where the window holds at least W edge pixels and the level is at
//     most their mean plus half their deviation, on the picture's own
//     levels as in Su-Lu-Tan 2013 (the threshold, local already, needs no
//     flattening, and where a stroke much wider than the window divides
//     itself into paper its own levels still lie below its edges); an edge
//     pixel counts with
//     the mean level of the two pixels across it, so that a sharp step (the
//     edge pixel at paper level) gives the same threshold as a blurred one.
//     Where the window holds fewer edge pixels the paper calls the pixel
//     background; we decide each connected region of such pixels by the
//     class of most pixels along its rim instead, which fills the interior
//     of strokes much wider than the body text's (decideByNeighbours);
//  6. clean-up: lone ink pixels go; the two pixels on either side of an edge
//     pixel, across the edge, end in different classes; single-pixel notches
//     and bumps along the strokes are filled and cut. We add a hysteresis
//     after Gatos et al. 2006 (keepStrokesNearCertainInk) that clears the
//     grain of the paper, and tests of each stroke against the paper's noise
//     and the page's ink (keepStrokesAboveThePapersNoise) that clear the
//     grain and the ink from the other side that the hysteresis keeps, but
//     spare pale ink where the page's ink is of one class, or where its
//     colour differs from the paper's and from this side's ink seen
//     through the paper (strokesFormTwoClasses, strokesOfAnotherColour).
// The method has no parameters. 3 x 3 neighbourhoods repeat border pixels,
// windows mirror the picture, the closing cuts its window at the borders.

namespace {

// Tells how far the method has come, in percent, from the calling thread
// between passes, so that a report may stop the method.
using PassDone = std::function<void(int)>;

constexpr double kContrastEpsilon = 1e-6;
constexpr double kContrastGamma = 1;
constexpr double kDeviationScale = 128;
constexpr int kLongestStroke = 100;

std::size_t at(int x, int y, int width) { return std::size_t(y) * width + x; }

// The planes the method works on besides `result`, allocated at the start
// and never cleared: each pass writes its plane whole before anything reads
// it, and a plane serves a second pass once its first is done with it, for
// memory touched for the first time costs more than most passes' work on it.
class DocumentPlanes {
 public:
  static constexpr int kPlanes = 4;

  DocumentPlanes(int width, int height) : width_(width) {
    // Fresh picture-sized planes cost mostly their first touch: LargeBuffer
    // asks for huge pages.
    const std::size_t size = std::size_t(width) * height;
    for (int i = 0; i + 1 < kPlanes; ++i) planes_[std::size_t(i)] = LargeBuffer(size);
    planes_.back() = LargeBuffer(std::size_t(packedDirectionsStride(width)) * height);
  }

  std::uint8_t* plane(int i) { return planes_[std::size_t(i)].data(); }

  // Canny's edges, on the last two planes, the directions packed.
  struct Edges {
    std::uint8_t* isEdge;
    std::uint8_t* across;
    int stride;  // of the rows of `across`
    EdgeDirection direction(int x, int y) const {
      return packedDirection(across + std::size_t(y) * stride, x);
    }
  };
  Edges edges() { return {plane(2), plane(3), packedDirectionsStride(width_)}; }

 private:
  int width_;
  std::array<LargeBuffer, kPlanes> planes_;
};

// std::round of a value of at least 0 and below 2^31, at most 255: halves
// away from zero. The whole part and the rest are exact in doubles, and
// there is no call of std::round, nor std::min on doubles (a reference, so a
// branch), to keep a loop from vector code.
inline std::uint8_t roundedLevel(double value) {
  const double whole = double(int(value));
  const int rounded = int(whole + (value - whole >= 0.5 ? 1.0 : 0.0));
  return std::uint8_t(std::min(rounded, 255));
}

// The contrast map of step 1, quantised to 256 levels for Otsu. The contrast
// depends on a neighbourhood's extremes alone, so a table over every pair of
// them serves all pixels.
class AdaptiveContrast {
 public:
  AdaptiveContrast(const std::uint8_t* grey, int width, int height)
      : grey_(grey), width_(width), height_(height) {
    const GreyCounts counts = countGreyLevels(grey, width, height);
    double total = 0, sum = 0, squares = 0;
    for (int level = 0; level < 256; ++level) {
      total += double(counts[level]);
      sum += double(counts[level]) * level;
      squares += double(counts[level]) * level * level;
    }
    const double mean = sum / total;
    const double deviation = std::sqrt(std::max(0.0, squares / total - mean * mean));
    const double weight = std::min(1.0, std::pow(deviation / kDeviationScale, kContrastGamma));
    table_.assign(256 * 256, 0);
    for (int highest = 0; highest < 256; ++highest) {
      for (int lowest = 0; lowest <= highest; ++lowest) {
        const double spread = (highest - lowest) / 255.0;
        const double local = spread / ((highest + lowest) / 255.0 + kContrastEpsilon);
        const double value = weight * local + (1 - weight) * spread;
        table_[highest * 256 + lowest] = std::uint8_t(std::min(255.0, value * 255.0));
      }
    }
  }

  // Row y's contrasts, into `out`.
  void row(int y, std::uint8_t* __restrict out) const {
    // Extremes of each column's three pixels, then of three such columns.
    thread_local std::vector<std::uint8_t> columnHighest, columnLowest;
    const int width = width_;
    columnHighest.resize(std::size_t(width));
    columnLowest.resize(std::size_t(width));
    const std::uint8_t* above = grey_ + std::size_t(std::max(y - 1, 0)) * width;
    const std::uint8_t* at = grey_ + std::size_t(y) * width;
    const std::uint8_t* below = grey_ + std::size_t(std::min(y + 1, height_ - 1)) * width;
    std::uint8_t* __restrict high = columnHighest.data();
    std::uint8_t* __restrict low = columnLowest.data();
#pragma omp simd
    for (int x = 0; x < width; ++x) {
      high[x] = std::max(std::max(above[x], at[x]), below[x]);
      low[x] = std::min(std::min(above[x], at[x]), below[x]);
    }
    // The extremes of three columns, the ends repeating their own column.
    thread_local std::vector<std::uint8_t> highest3, lowest3;
    highest3.resize(std::size_t(width));
    lowest3.resize(std::size_t(width));
    std::uint8_t* __restrict highest = highest3.data();
    std::uint8_t* __restrict lowest = lowest3.data();
    highest[0] = std::max(high[0], high[std::min(1, width - 1)]);
    lowest[0] = std::min(low[0], low[std::min(1, width - 1)]);
    for (int x = 1; x < width - 1; ++x) {
      highest[x] = std::max(std::max(high[x - 1], high[x]), high[x + 1]);
      lowest[x] = std::min(std::min(low[x - 1], low[x]), low[x + 1]);
    }
    if (width > 1) {
      highest[width - 1] = std::max(high[width - 2], high[width - 1]);
      lowest[width - 1] = std::min(low[width - 2], low[width - 1]);
    }
    const std::uint8_t* table = table_.data();
    for (int x = 0; x < width; ++x) out[x] = table[highest[x] * 256 + lowest[x]];
  }

  // The contrasts of the whole picture into `plane`, and Otsu's threshold on
  // them.
  int intoPlane(std::uint8_t* plane, GreyCounts* counted = nullptr) const {
    std::vector<GreyCounts> bands(std::size_t(threadCount()), GreyCounts{});
    forEachBand(height_, int(bands.size()), [&](int band, std::int64_t first, std::int64_t last) {
      GreyCounts& mine = bands[std::size_t(band)];
      for (int y = int(first); y < int(last); ++y) {
        std::uint8_t* contrasts = plane + std::size_t(y) * width_;
        row(y, contrasts);
        for (int x = 0; x < width_; ++x) ++mine[contrasts[x]];
      }
    });
    GreyCounts counts{};
    for (const GreyCounts& band : bands) {
      for (int level = 0; level < 256; ++level) counts[level] += band[level];
    }
    if (counted) *counted = counts;
    return otsuThreshold(counts);
  }

 private:
  const std::uint8_t* grey_;
  int width_, height_;
  std::vector<std::uint8_t> table_;
};

// Step 3: the most frequent width of a stroke, from each edge pixel where
// the levels fall to the next edge pixel along the row; the edge pixels are
// Canny's where the contrast is above its threshold.
int strokeWidth(const std::uint8_t* grey, const std::uint8_t* isEdge, const std::uint8_t* contrasts,
                int contrastThreshold, int width, int height) {
  std::vector<std::vector<std::int64_t>> bands(static_cast<std::size_t>(threadCount()));
  forEachBand(height, int(bands.size()), [&](int band, std::int64_t first, std::int64_t last) {
    std::vector<std::int64_t>& counted = bands[std::size_t(band)];
    counted.assign(kLongestStroke + 1, 0);
    for (int y = int(first); y < int(last); ++y) {
      const std::uint8_t* level = grey + std::size_t(y) * width;
      const std::uint8_t* canny = isEdge + std::size_t(y) * width;
      const std::uint8_t* contrast = contrasts + std::size_t(y) * width;
      thread_local std::vector<std::uint8_t> edgeRow;
      edgeRow.resize(std::size_t(width));
      std::uint8_t* __restrict edge = edgeRow.data();
      for (int x = 0; x < width; ++x)
        edge[x] = std::uint8_t((contrast[x] > contrastThreshold ? 1 : 0) & (canny[x] != 0 ? 1 : 0));
      for (int x = 0; x + 1 < width; ++x) {
        if (!edge[x] || edge[x + 1] || level[x] <= level[x + 1]) continue;
        int next = x + 1;
        while (next < width && !edge[next] && next - x <= kLongestStroke) ++next;
        if (next < width && edge[next] && next - x <= kLongestStroke) ++counted[next - x];
      }
    }
  });
  std::vector<std::int64_t> widths(kLongestStroke + 1, 0);
  for (const auto& counted : bands) {
    for (std::size_t w = 0; w < counted.size(); ++w) widths[w] += counted[w];
  }
  int best = 0;
  for (int w = 2; w <= kLongestStroke; ++w) {
    if (widths[w] > widths[best]) best = w;
  }
  return best > 0 ? best : 2;
}

// The median of counted levels: the first level at which half are counted.
int medianLevel(const GreyCounts& counts) {
  std::int64_t total = 0;
  for (int level = 0; level < 256; ++level) total += std::int64_t(counts[level]);
  std::int64_t below = 0;
  for (int level = 0; level < 256; ++level) {
    below += std::int64_t(counts[level]);
    if (2 * below >= total) return level;
  }
  return 255;
}

// The three-sigma bound of counted levels above their median, with the
// deviation estimated robustly as 1.4826 times the median absolute
// deviation (Hampel 1974), so that a minority of other levels (ink among
// paper, specks and streaks on it) does not widen it. Negative for below.
double robustBound(const GreyCounts& counts, int sign) {
  const int median = medianLevel(counts);
  GreyCounts deviations{};
  for (int level = 0; level < 256; ++level) deviations[std::abs(level - median)] += counts[level];
  return median + sign * 3 * 1.4826 * medianLevel(deviations);
}

// Steps 1 to 3: Canny's edges where the adaptive contrast is high, into
// `edges`, and the stroke width they give; the contrasts pass through
// `contrastPlane`, width * height bytes. Then a chain of Canny's edge pixels
// that holds a pixel of high contrast keeps also those of its pixels whose
// contrast is at least half the threshold (Canny's hysteresis, with his
// ratio of two to one, on the contrast) and above the noise of the
// contrasts (their robust three-sigma bound, robustBound), so that a
// hairline or a pale stroke drawn on from a dark one keeps its edges, and
// the grain of a noisy page does not.
int strokeEdges(const std::uint8_t* levels, int width, int height, std::uint8_t* contrastPlane,
                const DocumentPlanes::Edges& edges, const PassDone& passDone) {
  GreyCounts contrastCounts{};
  const int contrastThreshold =
      AdaptiveContrast(levels, width, height).intoPlane(contrastPlane, &contrastCounts);
  passDone(5);
  cannyEdges(levels, width, height, edges.isEdge, edges.across,
             [&](int percent) { passDone(5 + percent / 10); });
  passDone(15);
  const int strokeWidthFound =
      strokeWidth(levels, edges.isEdge, contrastPlane, contrastThreshold, width, height);
  passDone(18);
  // A chain holds a pixel of high contrast exactly when its pixels are
  // joined to such a pixel: Canny's own hysteresis finds them.
  const int weakest = std::max(contrastThreshold / 2, int(robustBound(contrastCounts, 1)));
  forEachRow(0, height, [&](int y) {
    std::uint8_t* __restrict isEdge = edges.isEdge + at(0, y, width);
    const std::uint8_t* __restrict contrasts = contrastPlane + at(0, y, width);
    const int count = width, threshold = contrastThreshold;
    for (int x = 0; x < count; ++x) {
      const int mark = contrasts[x] > threshold ? kCannyStrong : kCannyWeak;
      isEdge[x] = std::uint8_t(isEdge[x] != 0 ? mark : 0);
    }
  });
  passDone(20);
  keepJoinedToStrong(edges.isEdge, width, height);
  passDone(22);
  forEachRow(0, height, [&](int y) {
    std::uint8_t* __restrict isEdge = edges.isEdge + at(0, y, width);
    const std::uint8_t* __restrict contrasts = contrastPlane + at(0, y, width);
    const int count = width, least = weakest;
    for (int x = 0; x < count; ++x) isEdge[x] = std::uint8_t(isEdge[x] & (contrasts[x] > least ? 1 : 0));
  });
  return strokeWidthFound;
}

// Step 6's last part, from `labels` into `result`: a pixel whose four
// neighbours all belong to the other class joins them.
void removeSinglePixelArtefacts(const std::uint8_t* labels, std::uint8_t* result, int width, int height) {
  forEachRow(0, height, [&](int y) {
    const std::uint8_t* up = labels + at(0, std::max(y - 1, 0), width);
    const std::uint8_t* mid = labels + at(0, y, width);
    const std::uint8_t* down = labels + at(0, std::min(y + 1, height - 1), width);
    std::uint8_t* __restrict out = result + at(0, y, width);
    auto decide = [&](int x, int left, int right) {
      const std::uint8_t v = mid[x], l = mid[left];
      const int surrounded = (l != v) & (mid[right] != v) & (up[x] != v) & (down[x] != v);
      out[x] = surrounded ? l : v;
    };
    decide(0, 0, std::min(1, width - 1));
#pragma omp simd
    for (int x = 1; x < width - 1; ++x) decide(x, x - 1, x + 1);
    if (width > 1) decide(width - 1, width - 2, width - 1);
  });
}

// Step 6's first part, from `labels` into `result`: ink pixels with no ink
// among their eight neighbours become background.
void removeSpecks(const std::uint8_t* labels, std::uint8_t* result, int width, int height) {
  forEachRow(0, height, [&](int y) {
    std::uint8_t* out = result + at(0, y, width);
    const std::uint8_t* mid = labels + at(0, y, width);
    // Background is 255: the neighbours inside the picture are all
    // background when their bytes, ANDed, still give 255.
    auto alone = [&](int x) {
      std::uint8_t around = 255;
      for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, height - 1); ++ny) {
        for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, width - 1); ++nx) {
          if (nx != x || ny != y) around &= labels[at(nx, ny, width)];
        }
      }
      return around == 255;
    };
    if (y == 0 || y == height - 1 || width < 3) {
      for (int x = 0; x < width; ++x) out[x] = mid[x] == 0 && alone(x) ? 255 : mid[x];
      return;
    }
    const std::uint8_t* up = labels + at(0, y - 1, width);
    const std::uint8_t* down = labels + at(0, y + 1, width);
    out[0] = mid[0] == 0 && alone(0) ? 255 : mid[0];
#pragma omp simd
    for (int x = 1; x < width - 1; ++x) {
      const std::uint8_t around =
          up[x - 1] & up[x] & up[x + 1] & mid[x - 1] & mid[x + 1] & down[x - 1] & down[x] & down[x + 1];
      out[x] = mid[x] == 0 && around == 255 ? 255 : mid[x];
    }
    out[width - 1] = mid[width - 1] == 0 && alone(width - 1) ? 255 : mid[width - 1];
  });
}

// Step 6's second part, in row order: when both pixels across an edge pixel
// fell in the same class, the brighter of two ink pixels becomes background,
// or the darker of two background pixels becomes ink.
void separateAcrossEdges(const std::uint8_t* grey, const DocumentPlanes::Edges& edges, std::uint8_t* result,
                         int width, int height) {
  const std::uint8_t* const isEdge = edges.isEdge;
  for (int y = 1; y + 1 < height; ++y) {
    for (int x = 1; x + 1 < width; ++x) {
      const std::size_t i = at(x, y, width);
      if (!isEdge[i]) continue;
      int dx = 1, dy = 0;
      switch (edges.direction(x, y)) {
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
      const std::size_t a = at(x - dx, y - dy, width), b = at(x + dx, y + dy, width);
      if (result[a] != result[b]) continue;
      const bool aBrighter = grey[a] > grey[b];
      if (result[a] == 0) {
        result[aBrighter ? a : b] = 255;
      } else {
        result[aBrighter ? b : a] = 0;
      }
    }
  }
}

// The background at a scale: a grey closing over the window wipes out the
// strokes narrower than it, and a mean over the window smooths what is left.
// `closed` holds the closing.
template <typename RowFn>
void forEachBackgroundRow(const std::uint8_t* grey, int width, int height, int window, std::uint8_t* closed,
                          RowFn rowFn) {
  greyClosing(grey, width, height, window, closed);
  const double area = double(window) * window;
  forEachWindowSumRow(closed, width, height, window, [&](const WindowRow& row) {
    thread_local std::vector<double> background;
    background.resize(std::size_t(width));
    for (int x = 0; x < width; ++x) background[std::size_t(x)] = std::max(1.0, row.sums[x] / area);
    rowFn(row.y, background.data());
  });
}

// The page divided by its background: each level becomes its share of the
// background on 0..255. A stroke wider than the window survives the closing
// and would divide itself into paper, so the background comes at two
// scales, the window and three times it: where the fine background lies as
// far below the coarse one as ink does (Otsu's split of the page divided by
// the coarse background), it is a stroke, and the coarse one holds.
// Into `normalised`; `coarse` and `closed` are planes of the picture's size
// for the passes' own use.
void normalisedByBackground(const std::uint8_t* grey, int width, int height, int window, std::uint8_t* coarse,
                            std::uint8_t* closed, std::uint8_t* normalised, const PassDone& passDone) {
  const int coarseWindow = std::min(3 * window, kLargestWindow);
  forEachBackgroundRow(grey, width, height, coarseWindow, closed, [&](int y, const double* background) {
    std::uint8_t* __restrict out = coarse + std::size_t(y) * width;
    const int count = width;
    for (int x = 0; x < count; ++x) out[x] = roundedLevel(background[x]);
  });
  // The page divided by the coarse background, counted by level through a
  // table over every pair of level and background.
  std::vector<std::uint8_t> share(256 * 256);
  for (int b = 0; b < 256; ++b) {
    for (int level = 0; level < 256; ++level) {
      share[std::size_t(b) * 256 + level] =
          std::uint8_t(std::min(255L, std::lround(255.0 * level / std::max(1, b))));
    }
  }
  std::vector<GreyCounts> bands(std::size_t(threadCount()), GreyCounts{});
  forEachBand(std::int64_t(width) * height, int(bands.size()),
              [&](int band, std::int64_t first, std::int64_t last) {
                GreyCounts& mine = bands[std::size_t(band)];
                for (std::int64_t i = first; i < last; ++i)
                  ++mine[share[std::size_t(coarse[i]) * 256 + grey[i]]];
              });
  GreyCounts counts{};
  for (const GreyCounts& band : bands) {
    for (int level = 0; level < 256; ++level) counts[level] += band[level];
  }
  const double inkShare = (otsuThreshold(counts) + 0.5) / 255.0;
  passDone(38);
  forEachBackgroundRow(grey, width, height, window, closed, [&](int y, const double* fine) {
    const std::uint8_t* __restrict level = grey + std::size_t(y) * width;
    const std::uint8_t* __restrict wide = coarse + std::size_t(y) * width;
    const double* __restrict fineBackground = fine;
    std::uint8_t* __restrict out = normalised + std::size_t(y) * width;
    // Locals and selects, not captured values and std::max, so that the
    // loop runs in vector code.
    const int count = width;
    const double share = inkShare;
    for (int x = 0; x < count; ++x) {
      const double coarseLevel = wide[x];
      const double coarseBackground = coarseLevel > 1.0 ? coarseLevel : 1.0;
      const double background =
          fineBackground[x] <= share * coarseLevel ? coarseBackground : fineBackground[x];
      out[x] = roundedLevel(255.0 * level[x] / background);
    }
  });
}

// The level of each edge pixel for the threshold: the mean of the two pixels
// across the edge. On a blurred edge that is about the edge pixel's own
// level; on a sharp step, where the edge pixel takes one side's level, it is
// the middle between ink and paper all the same.
// Into `result`.
void levelsAcrossEdges(const std::uint8_t* levels, const DocumentPlanes::Edges& edges, int width, int height,
                       std::uint8_t* result) {
  forEachRow(0, height, [&](int y) {
    const std::uint8_t* __restrict mid = levels + at(0, y, width);
    std::uint8_t* __restrict out = result + at(0, y, width);
    if (y == 0 || y == height - 1 || width < 3) {
      std::copy(mid, mid + width, out);
      return;
    }
    // Inside the frame all eight neighbours are read, and the two across the
    // edge chosen from them, so that the loop runs in vector code.
    const std::uint8_t* __restrict up = levels + at(0, y - 1, width);
    const std::uint8_t* __restrict down = levels + at(0, y + 1, width);
    const std::uint8_t* __restrict isEdge = edges.isEdge + at(0, y, width);
    thread_local std::vector<std::uint8_t> directions;
    directions.resize(std::size_t(width));
    unpackDirections(edges.across + std::size_t(y) * edges.stride, width, directions.data());
    const std::uint8_t* __restrict direction = directions.data();
    static_assert(int(EdgeDirection::Horizontal) == 0 && int(EdgeDirection::Diagonal) == 1 &&
                  int(EdgeDirection::Vertical) == 2 && int(EdgeDirection::AntiDiagonal) == 3);
    out[0] = mid[0];
    const int last = width - 1;
    for (int x = 1; x < last; ++x) {
      const int upLeft = up[x - 1], above = up[x], upRight = up[x + 1];
      const int left = mid[x - 1], own = mid[x], right = mid[x + 1];
      const int downLeft = down[x - 1], below = down[x], downRight = down[x + 1];
      const int d = direction[x];
      const int before = d == 0 ? left : d == 1 ? upLeft : d == 2 ? above : downLeft;
      const int after = d == 0 ? right : d == 1 ? downRight : d == 2 ? below : upRight;
      const int acrossMean = (before + after + 1) / 2;
      out[x] = std::uint8_t(isEdge[x] != 0 ? acrossMean : own);
    }
    out[last] = mid[last];
  });
}

// The pixels whose window held too few edges to decide: each connected
// region of them takes the class of most of the decided pixels along its
// rim. The interior of a stroke much wider than the window is rimmed by the
// ink just inside the stroke's edges, and becomes ink, where the window's
// test saw no edge and the background the normalised page divides by was the
// stroke itself; a wide stretch of paper, a stain or a large counter is
// rimmed by the paper beside the strokes, and stays paper.
// `open` is a plane of the picture's size for the pass's own use.
void decideByNeighbours(std::uint8_t* labels, int width, int height, std::uint8_t undecided,
                        std::uint8_t* open) {
  forEachRow(0, height, [&](int y) {
    const std::uint8_t* __restrict label = labels + at(0, y, width);
    std::uint8_t* __restrict isOpen = open + at(0, y, width);
    const int count = width;
    const std::uint8_t wanted = undecided;
    for (int x = 0; x < count; ++x) isOpen[x] = label[x] == wanted ? 1 : 0;
  });
  const Components regions = findComponents(open, width, height, Connectivity::Four);
  // The votes of the runs are counted in bands of runs side by side, each
  // band its own counts, added after.
  struct Votes {
    std::vector<std::int64_t> ink, paper;
  };
  std::vector<Votes> bands(static_cast<std::size_t>(threadCount()));
  for (Votes& band : bands) {
    band.ink.assign(std::size_t(regions.count()), 0);
    band.paper.assign(std::size_t(regions.count()), 0);
  }
  const std::int64_t runCount = std::int64_t(regions.runs.size());
  forEachBand(runCount, int(bands.size()), [&](int band, std::int64_t first, std::int64_t last) {
    Votes& own = bands[std::size_t(band)];
    for (std::int64_t i = first; i < last; ++i) {
      const PixelRun& run = regions.runs[std::size_t(i)];
      const std::size_t region = std::size_t(regions.componentOfRun[std::size_t(i)]);
      const std::uint8_t* row = labels + std::size_t(run.y) * width;
      std::int64_t ink = 0, paper = 0;
      auto vote = [&](std::uint8_t label) {
        ink += label == 0 ? 1 : 0;
        paper += label == 255 ? 1 : 0;
      };
      if (run.first > 0) vote(row[run.first - 1]);
      if (run.last < width) vote(row[run.last]);
      for (int dy : {-1, 1}) {
        if (run.y + dy < 0 || run.y + dy >= height) continue;
        const std::uint8_t* beside = labels + std::size_t(run.y + dy) * width;
        for (int x = run.first; x < run.last; ++x) vote(beside[x]);
      }
      own.ink[region] += ink;
      own.paper[region] += paper;
    }
  });
  std::vector<std::int64_t> inkVotes(std::size_t(regions.count()), 0), paperVotes(inkVotes);
  for (const Votes& band : bands) {
    for (std::size_t region = 0; region < band.ink.size(); ++region) {
      inkVotes[region] += band.ink[region];
      paperVotes[region] += band.paper[region];
    }
  }
  // The runs lie in the undecided pixels, which no vote reads.
  forEachBand(runCount, int(bands.size()), [&](int, std::int64_t first, std::int64_t last) {
    for (std::int64_t i = first; i < last; ++i) {
      const PixelRun& run = regions.runs[std::size_t(i)];
      const std::size_t region = std::size_t(regions.componentOfRun[std::size_t(i)]);
      const std::uint8_t label = inkVotes[region] > paperVotes[region] ? 0 : 255;
      std::fill(labels + std::size_t(run.y) * width + run.first, labels + std::size_t(run.y) * width + run.last,
                label);
    }
  });
}

// Whether the mean levels of the strokes, each counted once (the rule they
// serve decides strokes, not pixels, and long dark lines of text would
// otherwise outweigh the many small strokes from the other side), fall
// into two classes: Otsu's (1979) separability of his split,
// eta = between-class / total variance, is above 3/4. A single class with
// one peak, symmetric about it, is a blend of uniform spreads about its
// mean, and a split at that mean separates it with eta at most 3/4, the
// uniform's own; above that the levels hold two groups. A page written in
// one pale ink then keeps its strokes, however they spread.
bool strokesFormTwoClasses(const Components& strokes, const std::vector<std::uint8_t>& kept,
                           const std::vector<std::int64_t>& levelSums) {
  constexpr double kSingleClassSeparability = 0.75;
  GreyCounts counts{};
  for (std::size_t stroke = 0; stroke < kept.size(); ++stroke) {
    if (!kept[stroke] || strokes.pixels[stroke] == 0) continue;
    ++counts[std::size_t(roundedLevel(double(levelSums[stroke]) / double(strokes.pixels[stroke])))];
  }
  return otsuSeparability(counts) > kSingleClassSeparability;
}

// Calls visit(band, x, y) for every pixel of paper (255 in `labels`) whose
// eight neighbours are paper too, the rows shared among `bands` bands.
template <typename Visit>
void forEachInnerPaperPixel(const std::uint8_t* labels, int width, int height, int bands, Visit visit) {
  forEachBand(height, bands, [&](int band, std::int64_t first, std::int64_t last) {
    // The AND of each column's three labels, then of three such columns (the
    // ends repeating their own), in vector loops; then the visits.
    std::vector<std::uint8_t> columnRow(std::size_t(width) + 2), aroundRow(static_cast<std::size_t>(width));
    for (int y = int(first); y < int(last); ++y) {
      const std::uint8_t* __restrict up = labels + at(0, std::max(y - 1, 0), width);
      const std::uint8_t* __restrict mid = labels + at(0, y, width);
      const std::uint8_t* __restrict down = labels + at(0, std::min(y + 1, height - 1), width);
      std::uint8_t* __restrict column = columnRow.data() + 1;
      std::uint8_t* __restrict around = aroundRow.data();
      const int count = width;
      for (int x = 0; x < count; ++x) column[x] = up[x] & mid[x] & down[x];
      column[-1] = column[0];
      column[count] = column[count - 1];
      for (int x = 0; x < count; ++x) around[x] = column[x - 1] & column[x] & column[x + 1];
      for (int x = 0; x < count; ++x) {
        if (around[x] == 255) visit(band, x, y);
      }
    }
  });
}

// Which strokes differ from the paper in colour: ink from the other side,
// seen through the paper, keeps the paper's hue and only darkens it, while
// red or blue ink on cream paper has a hue of its own, though it may be
// as pale. Hue is read as the chromaticity r = R / (R + G + B),
// g = G / (R + G + B), which darkening leaves as it is. Ink from the other
// side is this side's ink seen through the paper, and its chromaticity lies
// on the way from the paper's to that of this side's `dark` strokes; a
// stroke differs when its mean chromaticity lies off that way by more than
// the paper's own variation: its robust three-sigma bound in r and in g
// about the median (robustBound, on the chromaticities of the paper's
// pixels, as the levels are tested), at least the step of their
// quantisation, taken as the axes of an ellipse. `colour` is
// kGridPixelBytes a pixel, blue first, or null: then no stroke differs.
std::vector<std::uint8_t> strokesOfAnotherColour(const std::uint8_t* colour, const std::uint8_t* labels, int width,
                                                 int height, const Components& strokes,
                                                 const std::vector<std::uint8_t>& kept,
                                                 const std::vector<std::uint8_t>& dark) {
  std::vector<std::uint8_t> differs(kept.size(), 0);
  if (!colour) return differs;
  // Chromaticities on 0..255; black has none.
  auto chromaticity = [&](std::size_t i, int& r, int& g) {
    const std::uint8_t* pixel = colour + i * kGridPixelBytes;
    const int blue = pixel[0], green = pixel[1], red = pixel[2], sum = red + green + blue;
    if (sum == 0) return false;
    r = (255 * red + sum / 2) / sum;
    g = (255 * green + sum / 2) / sum;
    return true;
  };
  struct PaperCounts {
    GreyCounts r{}, g{};
  };
  std::vector<PaperCounts> bands(static_cast<std::size_t>(threadCount()));
  forEachInnerPaperPixel(labels, width, height, int(bands.size()), [&](int band, int x, int y) {
    int r = 0, g = 0;
    if (!chromaticity(at(x, y, width), r, g)) return;
    ++bands[std::size_t(band)].r[r];
    ++bands[std::size_t(band)].g[g];
  });
  PaperCounts paper;
  for (const PaperCounts& band : bands) {
    for (int level = 0; level < 256; ++level) {
      paper.r[level] += band.r[level];
      paper.g[level] += band.g[level];
    }
  }
  const double medianR = medianLevel(paper.r), medianG = medianLevel(paper.g);
  const double boundR = std::max(1.0, robustBound(paper.r, 1) - medianR);
  const double boundG = std::max(1.0, robustBound(paper.g, 1) - medianG);
  std::vector<double> sumR(kept.size(), 0), sumG(kept.size(), 0), counted(kept.size(), 0);
  for (std::size_t i = 0; i < strokes.runs.size(); ++i) {
    const std::size_t stroke = std::size_t(strokes.componentOfRun[i]);
    if (!kept[stroke]) continue;
    const PixelRun& run = strokes.runs[i];
    for (int x = run.first; x < run.last; ++x) {
      int r = 0, g = 0;
      if (!chromaticity(at(x, run.y, width), r, g)) continue;
      sumR[stroke] += r;
      sumG[stroke] += g;
      ++counted[stroke];
    }
  }
  // In units of the paper's bounds, from the paper's median: the dark ink's
  // chromaticity, and each stroke's distance from the way to it.
  double inkR = 0, inkG = 0, inkCounted = 0;
  for (std::size_t stroke = 0; stroke < kept.size(); ++stroke) {
    if (!dark[stroke]) continue;
    inkR += sumR[stroke];
    inkG += sumG[stroke];
    inkCounted += counted[stroke];
  }
  const double towardsR = inkCounted > 0 ? (inkR / inkCounted - medianR) / boundR : 0;
  const double towardsG = inkCounted > 0 ? (inkG / inkCounted - medianG) / boundG : 0;
  const double length = towardsR * towardsR + towardsG * towardsG;
  for (std::size_t stroke = 0; stroke < kept.size(); ++stroke) {
    if (counted[stroke] == 0) continue;
    const double r = (sumR[stroke] / counted[stroke] - medianR) / boundR;
    const double g = (sumG[stroke] / counted[stroke] - medianG) / boundG;
    const double along = length > 0 ? std::clamp((r * towardsR + g * towardsG) / length, 0.0, 1.0) : 0.0;
    const double offR = r - along * towardsR, offG = g - along * towardsG;
    differs[stroke] = offR * offR + offG * offG > 1;
  }
  return differs;
}

// A stroke must stand out of the paper's own variation and be nearer the
// page's ink than its paper: the mean level of its pixels lies below the
// robust three-sigma bound of the paper's levels (robustBound; the paper is
// every pixel of paper whose eight neighbours are paper too, on the page
// divided by its background) and below the middle between the paper's
// median and the mean level of all the ink, the nearest-mean rule of two
// classes (Ridler and Calvard 1978) applied to whole strokes, where the
// strokes' levels do form two classes (strokesFormTwoClasses). The
// hysteresis keeps whatever touches a dark pixel: on leather, coarse pulp or
// a dark, noisy margin the grain holds dark pixels of its own, and ink
// seeping through from the other side has its dark cores; but the grain on
// the whole is no darker than the paper's variation allows, and the ink
// from the other side lies nearer the paper than this side's ink does. On a
// page in one ink, however pale, the paler half of its strokes is no other
// class, and only the paper's variation decides.
// `strokes` are the components of the ink, `kept` says which of them are ink
// still.
void keepStrokesAboveThePapersNoise(const std::uint8_t* page, const std::uint8_t* colour, std::uint8_t* labels,
                                    int width, int height, const Components& strokes, const std::vector<std::uint8_t>& kept) {
  std::vector<GreyCounts> bands(std::size_t(threadCount()), GreyCounts{});
  forEachInnerPaperPixel(labels, width, height, int(bands.size()),
                         [&](int band, int x, int y) { ++bands[std::size_t(band)][page[at(x, y, width)]]; });
  GreyCounts paper{};
  for (const GreyCounts& band : bands) {
    for (int level = 0; level < 256; ++level) paper[level] += band[level];
  }
  std::int64_t paperCount = 0;
  for (int level = 0; level < 256; ++level) paperCount += std::int64_t(paper[level]);
  if (paperCount == 0) return;
  const double paperMedian = medianLevel(paper);
  std::vector<std::int64_t> levelSums(kept.size(), 0);
  std::int64_t inkSum = 0, inkCount = 0;
  for (std::size_t i = 0; i < strokes.runs.size(); ++i) {
    const std::size_t stroke = std::size_t(strokes.componentOfRun[i]);
    if (!kept[stroke]) continue;
    const PixelRun& run = strokes.runs[i];
    const std::uint8_t* level = page + at(0, run.y, width);
    std::int64_t& total = levelSums[stroke];
    for (int x = run.first; x < run.last; ++x) total += level[x];
    inkCount += run.last - run.first;
  }
  for (std::int64_t total : levelSums) inkSum += total;
  if (inkCount == 0) return;
  const double inkMean = double(inkSum) / double(inkCount);
  const double paperBound = robustBound(paper, -1);
  const double nearestMean = strokesFormTwoClasses(strokes, kept, levelSums) ? (paperMedian + inkMean) / 2 : 255;
  std::vector<std::uint8_t> dark(kept.size(), 0);
  for (std::size_t stroke = 0; stroke < kept.size(); ++stroke) {
    dark[stroke] = kept[stroke] && double(levelSums[stroke]) <= nearestMean * double(strokes.pixels[stroke]);
  }
  const std::vector<std::uint8_t> coloured =
      nearestMean < 255 ? strokesOfAnotherColour(colour, labels, width, height, strokes, kept, dark)
                        : std::vector<std::uint8_t>(kept.size(), 0);
  for (std::size_t i = 0; i < strokes.runs.size(); ++i) {
    const std::size_t stroke = std::size_t(strokes.componentOfRun[i]);
    if (!kept[stroke]) continue;
    const double pixels = double(strokes.pixels[stroke]), sum = double(levelSums[stroke]);
    const bool nearerThePaper = sum > nearestMean * pixels && !coloured[stroke];
    if (sum <= paperBound * pixels && !nearerThePaper) continue;
    const PixelRun& run = strokes.runs[i];
    std::fill(labels + at(run.first, run.y, width), labels + at(run.last, run.y, width), std::uint8_t(255));
  }
}

// Hysteresis on the distance below the background, after B. Gatos,
// I. Pratikakis, S. J. Perantonis, 2006, "Adaptive degraded document image
// binarization" (Pattern Recognition 39(3)): ink is certain where it lies at
// least q δ below the background, q = 0.6 as they give; on the page divided
// by its background the background is the same everywhere, so their d(B)
// needs no table. Their δ is the mean distance of a rough estimate's ink;
// the ink of the edge test takes in the grain of a textured paper, so δ is
// the mean distance of its darker class by Otsu's split instead, which on a
// clean page is about the ink's own. A connected stroke of the edge test's
// ink stays when a certain pixel lies within the test's window of it: grain
// and specks of paper go, pale strokes beside dark ones stay.
// `ink` and `certain` are planes of the picture's size for the pass's own
// use.
void keepStrokesNearCertainInk(const std::uint8_t* page, const std::uint8_t* colour, std::uint8_t* labels,
                               int width, int height, int window, std::uint8_t* ink, std::uint8_t* certain,
                               const PassDone& passDone) {
  constexpr double kQ = 0.6;
  std::vector<GreyCounts> bands(std::size_t(threadCount()), GreyCounts{});
  forEachBand(std::int64_t(width) * height, int(bands.size()),
              [&](int band, std::int64_t first, std::int64_t last) {
                GreyCounts& mine = bands[std::size_t(band)];
                const std::uint8_t* __restrict label = labels + first;
                const std::uint8_t* __restrict level = page + first;
                std::uint8_t* __restrict isInk = ink + first;
                const std::int64_t count = last - first;
                for (std::int64_t i = 0; i < count; ++i) isInk[i] = label[i] == 0 ? 1 : 0;
                for (std::int64_t i = 0; i < count; ++i) {
                  if (isInk[i]) ++mine[255 - level[i]];
                }
              });
  GreyCounts distances{};
  for (const GreyCounts& band : bands) {
    for (int d = 0; d < 256; ++d) distances[d] += band[d];
  }
  const int split = otsuThreshold(distances);
  double darkSum = 0, darkCount = 0;
  for (int d = split + 1; d < 256; ++d) {
    darkSum += double(distances[d]) * d;
    darkCount += distances[d];
  }
  if (darkCount == 0) return;
  const double needed = kQ * darkSum / darkCount;

  // Levels are whole: those at least `needed` below the paper are the
  // levels up to `darkest`.
  int darkest = -1;
  while (darkest < 255 && 255.0 - (darkest + 1) >= needed) ++darkest;
  forEachRow(0, height, [&](int y) {
    const std::uint8_t* __restrict isInk = ink + at(0, y, width);
    const std::uint8_t* __restrict level = page + at(0, y, width);
    std::uint8_t* __restrict out = certain + at(0, y, width);
    const int count = width, upTo = darkest;
    for (int x = 0; x < count; ++x) out[x] = std::uint8_t(isInk[x] & (level[x] <= upTo ? 1 : 0));
  });
  // An ink pixel near a certain one becomes kNearCertain.
  constexpr std::uint8_t kNearCertain = 2;
  forEachWindowSumRow(certain, width, height, window, [&](const WindowRow& row) {
    std::uint8_t* __restrict isInk = ink + at(0, row.y, width);
    const double* __restrict sums = row.sums;
    const int count = width;
    // The sums are whole counts, well within an int.
    for (int x = 0; x < count; ++x) isInk[x] = std::uint8_t(isInk[x] * (1 + std::min(int(sums[x]), 1)));
  });
  passDone(90);
  const Components strokes = findComponents(ink, width, height, Connectivity::Eight);
  passDone(95);
  std::vector<std::uint8_t> kept(std::size_t(strokes.count()), 0);
  for (std::size_t i = 0; i < strokes.runs.size(); ++i) {
    const PixelRun& run = strokes.runs[i];
    const std::uint8_t* isInk = ink + at(0, run.y, width);
    std::uint8_t& keep = kept[std::size_t(strokes.componentOfRun[i])];
    for (int x = run.first; x < run.last && !keep; ++x) keep = isInk[x] == kNearCertain;
  }
  for (std::size_t i = 0; i < strokes.runs.size(); ++i) {
    if (kept[std::size_t(strokes.componentOfRun[i])]) continue;
    const PixelRun& run = strokes.runs[i];
    std::fill(labels + at(run.first, run.y, width), labels + at(run.last, run.y, width), std::uint8_t(255));
  }
  keepStrokesAboveThePapersNoise(page, colour, labels, width, height, strokes, kept);
}

}  // namespace

void binarizeDocument(const MethodPage& input, std::uint8_t* result, const ProgressFn& progress) {
  // Each pass reports when it ends, from this thread, so that a report may
  // stop the method between passes.
  const PassDone passDone = [&](int percent) {
    if (progress) progress(percent);
  };
  const std::uint8_t* grey = input.grey;
  const int width = input.width, height = input.height;
  DocumentPlanes planes(width, height);
  const DocumentPlanes::Edges edges = planes.edges();
  // `result` is free until the labels: it holds the contrasts meanwhile.
  const int window = 2 * strokeEdges(grey, width, height, result, edges, passDone) + 1;
  passDone(25);
  // The coarse background, too, goes to `result` while it is free.
  std::uint8_t* const page = planes.plane(1);
  std::uint8_t* const scratch = planes.plane(0);
  normalisedByBackground(grey, width, height, window, result, scratch, page, passDone);
  passDone(50);

  // The labels go to `result`, and `scratch` serves the passes that need a
  // second plane: first as the levels across the edges.
  levelsAcrossEdges(grey, edges, width, height, scratch);
  passDone(55);
  // Pixels whose window holds too few edges are decided by region below.
  constexpr std::uint8_t kUndecided = 128;
  forEachWindowRow(scratch, edges.isEdge, width, height, window, [&](const WindowRow& row) {
    const std::uint8_t* __restrict level = grey + std::size_t(row.y) * width;
    const double* __restrict sums = row.sums;
    const double* __restrict squares = row.squares;
    const double* __restrict counts = row.counts;
    // The labels as whole numbers first, then as bytes: with locals, selects
    // and no comparison turned into a byte, both loops run in vector code.
    thread_local std::vector<std::int32_t> labelRow;
    labelRow.resize(std::size_t(width));
    std::int32_t* __restrict labelOf = labelRow.data();
    const int count = width;
    const double least = window;
    for (int x = 0; x < count; ++x) {
      // At most the edges' mean plus half their deviation, on squares.
      const double found = counts[x] > 1.0 ? counts[x] : 1.0;
      const double mean = sums[x] / found;
      const double spread = squares[x] / found - mean * mean;
      const double variance = spread > 0.0 ? spread : 0.0;
      const double above = level[x] - mean;
      const double paper = above <= 0.0 ? 0.0 : 255.0;
      const double decided = 4 * above * above <= variance ? 0.0 : paper;
      labelOf[x] = std::int32_t(counts[x] < least ? double(kUndecided) : decided);
    }
    std::uint8_t* __restrict out = result + std::size_t(row.y) * width;
    for (int x = 0; x < count; ++x) out[x] = std::uint8_t(labelOf[x]);
  });
  passDone(65);
  decideByNeighbours(result, width, height, kUndecided, scratch);
  passDone(75);

  removeSpecks(result, scratch, width, height);
  passDone(80);
  separateAcrossEdges(page, edges, scratch, width, height);
  removeSinglePixelArtefacts(scratch, result, width, height);
  passDone(85);
  // The edges are done with: their plane serves the hysteresis.
  keepStrokesNearCertainInk(page, input.colour, result, width, height, window, scratch, edges.isEdge, passDone);
}

}  // namespace gradbin
