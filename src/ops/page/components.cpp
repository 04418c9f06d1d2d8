#include "ops/page/components.h"

#include <algorithm>
#include <numeric>

#include "platform/parallel.h"

namespace gradbin {

namespace {

struct UnionFind {
  std::vector<int> parent;

  int root(int i) {
    while (parent[std::size_t(i)] != i) {
      parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
      i = parent[std::size_t(i)];
    }
    return i;
  }
  void join(int a, int b) {
    a = root(a);
    b = root(b);
    if (a != b) parent[std::size_t(std::max(a, b))] = std::min(a, b);
  }
};

// The runs of one row, written from runs[next] on; returns the index after
// the last.
std::size_t storeRuns(const std::uint8_t* row, int width, int y, PixelRun* runs, std::size_t next) {
  for (int x = 0; x < width;) {
    while (x < width && !row[x]) ++x;
    if (x == width) break;
    const int first = x;
    while (x < width && row[x]) ++x;
    runs[next++] = PixelRun{y, first, x};
  }
  return next;
}

// How many runs the rows hold: the set pixels whose left neighbour is not
// set, or that begin a row.
std::size_t countRuns(const std::uint8_t* mask, int width, int rows) {
  std::size_t runs = 0;
  for (int y = 0; y < rows; ++y) {
    const std::uint8_t* row = mask + std::size_t(y) * width;
    std::size_t starts = row[0] != 0 ? 1 : 0;
    for (int x = 1; x < width; ++x) starts += (row[x] != 0) & (row[x - 1] == 0);
    runs += starts;
  }
  return runs;
}

// Joins each run of [lower, lowerEnd), a row's, to the runs of the row above,
// [upper, upperEnd), that it touches: they overlap, or, `reach` 1, meet at a
// corner.
void joinTouching(const std::vector<PixelRun>& runs, std::size_t upper, std::size_t upperEnd,
                  std::size_t lower, std::size_t lowerEnd, int reach, UnionFind& sets) {
  std::size_t above = upper;
  for (std::size_t i = lower; i < lowerEnd; ++i) {
    const PixelRun run = runs[i];
    while (above < upperEnd && runs[above].last + reach <= run.first) ++above;
    for (std::size_t j = above; j < upperEnd && runs[j].first < run.last + reach; ++j)
      sets.join(int(i), int(j));
  }
}

}  // namespace

Components findComponents(const std::uint8_t* mask, int width, int height, Connectivity connectivity) {
  Components result;
  if (width <= 0 || height <= 0) return result;
  const int reach = connectivity == Connectivity::Eight ? 1 : 0;
  // Bands of rows side by side: each counts its runs, then stores them in its
  // own stretch of the runs and joins those of its rows; the runs either
  // side of each cut between bands are joined after. Which runs end up
  // joined, and so the labels below, do not depend on the cuts.
  const int bands = int(std::min<std::int64_t>(threadCount(), height));
  std::vector<std::size_t> start(std::size_t(bands) + 1, 0);
  std::vector<std::size_t> firstRowEnd(static_cast<std::size_t>(bands)), lastRowBegin(firstRowEnd);
  forEachBand(height, bands, [&](int band, std::int64_t first, std::int64_t last) {
    start[std::size_t(band) + 1] = countRuns(mask + std::size_t(first) * width, width, int(last - first));
  });
  for (int band = 0; band < bands; ++band) start[std::size_t(band) + 1] += start[std::size_t(band)];
  result.runs.resize(start.back());
  UnionFind sets;
  sets.parent.resize(start.back());
  forEachBand(height, bands, [&](int band, std::int64_t first, std::int64_t last) {
    std::size_t next = start[std::size_t(band)], previousBegin = next, previousEnd = next;
    for (int y = int(first); y < int(last); ++y) {
      const std::size_t begin = next;
      next = storeRuns(mask + std::size_t(y) * width, width, y, result.runs.data(), next);
      for (std::size_t i = begin; i < next; ++i) sets.parent[i] = int(i);
      if (y > first) joinTouching(result.runs, previousBegin, previousEnd, begin, next, reach, sets);
      if (y == first) firstRowEnd[std::size_t(band)] = next;
      previousBegin = begin;
      previousEnd = next;
    }
    lastRowBegin[std::size_t(band)] = previousBegin;
  });
  for (int band = 1; band < bands; ++band) {
    joinTouching(result.runs, lastRowBegin[std::size_t(band) - 1], start[std::size_t(band)],
                 start[std::size_t(band)], firstRowEnd[std::size_t(band)], reach, sets);
  }
  std::vector<int> labelOfRoot(sets.parent.size(), -1);
  result.componentOfRun.resize(result.runs.size());
  for (std::size_t i = 0; i < result.runs.size(); ++i) {
    const int root = sets.root(int(i));
    int& label = labelOfRoot[std::size_t(root)];
    if (label < 0) {
      label = int(result.pixels.size());
      result.pixels.push_back(0);
      result.touchesFrame.push_back(0);
    }
    result.componentOfRun[i] = label;
    const PixelRun& run = result.runs[i];
    result.pixels[std::size_t(label)] += run.last - run.first;
    if (run.y == 0 || run.y == height - 1 || run.first == 0 || run.last == width)
      result.touchesFrame[std::size_t(label)] = 1;
  }
  return result;
}

Components findComponents(const BytePlane& mask, Connectivity connectivity) {
  return findComponents(mask.bytes.data(), mask.width, mask.height, connectivity);
}

}  // namespace gradbin
