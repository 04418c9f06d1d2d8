#include "ops/page/components.h"

#include <numeric>

namespace gradbin {

namespace {

struct UnionFind {
  std::vector<int> parent;

  int add() {
    parent.push_back(int(parent.size()));
    return parent.back();
  }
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

void appendRuns(const std::uint8_t* row, int width, int y, std::vector<PixelRun>& runs) {
  for (int x = 0; x < width;) {
    while (x < width && !row[x]) ++x;
    if (x == width) break;
    const int first = x;
    while (x < width && row[x]) ++x;
    runs.push_back(PixelRun{y, first, x});
  }
}

// How many runs the rows hold: the set pixels whose left neighbour is not
// set, or that begin a row.
std::size_t countRuns(const std::uint8_t* mask, int width, int height) {
  std::size_t runs = 0;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = mask + std::size_t(y) * width;
    std::size_t starts = row[0] != 0 ? 1 : 0;
    for (int x = 1; x < width; ++x) starts += (row[x] != 0) & (row[x - 1] == 0);
    runs += starts;
  }
  return runs;
}

}  // namespace

Components findComponents(const std::uint8_t* mask, int width, int height, Connectivity connectivity) {
  Components result;
  if (width <= 0 || height <= 0) return result;
  UnionFind sets;
  // Counted first, the runs and their sets take their memory once.
  const std::size_t runs = countRuns(mask, width, height);
  result.runs.reserve(runs);
  sets.parent.reserve(runs);
  // Runs of neighbouring rows touch when they overlap, or, 8-connected, when
  // they meet at a corner.
  const int reach = connectivity == Connectivity::Eight ? 1 : 0;
  std::size_t previousBegin = 0, previousEnd = 0;
  for (int y = 0; y < height; ++y) {
    const std::size_t begin = result.runs.size();
    appendRuns(mask + std::size_t(y) * width, width, y, result.runs);
    std::size_t above = previousBegin;
    for (std::size_t i = begin; i < result.runs.size(); ++i) {
      const PixelRun run = result.runs[i];
      const int set = sets.add();
      while (above < previousEnd && result.runs[above].last + reach <= run.first) ++above;
      for (std::size_t j = above; j < previousEnd && result.runs[j].first < run.last + reach; ++j) {
        sets.join(set, int(j));
      }
    }
    previousBegin = begin;
    previousEnd = result.runs.size();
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
