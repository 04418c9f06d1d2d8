#include "ops/page/borders.h"

#include <algorithm>
#include <vector>

#include "ops/page/border_edge.h"
#include "ops/page/components.h"
#include "ops/page/square_morphology.h"
#include "platform/parallel.h"

namespace gradbin {

namespace {

// Runs longer than this share of the page's shorter side are no strokes.
constexpr int kLongestStrokeParts = 8;
constexpr int kStrokesPerSquare = 3;
// The body of a border holds a square this many times wider than the one
// that tells border from stroke: text cut by the page's edge and glued to a
// border rarely holds one that wide.
constexpr int kBodyOverStrokeSquare = 5;
constexpr int kSmallestSquareRadius = 3;
// A smooth stretch of a border's edge this many squares long is the edge
// itself: ink glued along a border is rarely as long without a corner.
constexpr int kAnchorSquares = 2;
// The fitted edge loses its bulges up to this many squares long: the ink
// glued along a border that the fitted edge follows.
constexpr int kBulgeSquares = 5;

void countRun(std::vector<std::int64_t>& counts, int length) {
  if (length < int(counts.size())) ++counts[std::size_t(length)];
}

}  // namespace

int typicalStrokeWidth(const BytePlane& dark) {
  const int longest = std::max(1, std::min(dark.width, dark.height) / kLongestStrokeParts);
  std::vector<std::int64_t> counts(std::size_t(longest) + 1, 0);
  for (int y = 0; y < dark.height; ++y) {
    int run = 0;
    for (int x = 0; x < dark.width; ++x) {
      if (dark.row(y)[x]) {
        ++run;
      } else if (run) {
        countRun(counts, run), run = 0;
      }
    }
    if (run) countRun(counts, run);
  }
  std::vector<int> runs(std::size_t(dark.width), 0);
  for (int y = 0; y <= dark.height; ++y) {
    for (int x = 0; x < dark.width; ++x) {
      int& run = runs[std::size_t(x)];
      if (y < dark.height && dark.row(y)[x]) {
        ++run;
      } else if (run) {
        countRun(counts, run), run = 0;
      }
    }
  }
  std::int64_t total = 0;
  for (auto n : counts) total += n;
  std::int64_t seen = 0;
  for (int length = 1; length <= longest; ++length) {
    seen += counts[std::size_t(length)];
    if (2 * seen >= total && total > 0) return length;
  }
  return 1;
}

namespace {

bool anySet(const BytePlane& plane) {
  return std::any_of(plane.bytes.begin(), plane.bytes.end(), [](std::uint8_t b) { return b != 0; });
}

}  // namespace

namespace {

// How far the dark reaches in from each side, line by line.
struct SideRuns {
  std::vector<int> left, right;  // per row
  std::vector<int> top, bottom;  // per column
};

SideRuns sideRuns(const BytePlane& dark) {
  const int width = dark.width, height = dark.height;
  SideRuns runs{std::vector<int>(std::size_t(height), 0), std::vector<int>(std::size_t(height), 0),
                std::vector<int>(std::size_t(width), 0), std::vector<int>(std::size_t(width), 0)};
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = dark.row(y);
    int x = 0;
    while (x < width && row[x]) ++x;
    runs.left[std::size_t(y)] = x;
    int from = width;
    while (from > x && row[from - 1]) --from;
    runs.right[std::size_t(y)] = width - from;
  }
  // Columns row by row, while any of them still runs.
  const auto columnRuns = [&](std::vector<int>& out, int first, int step) {
    std::vector<std::uint8_t> running(std::size_t(width), 1);
    int stillRunning = width;
    for (int k = 0, y = first; k < height && stillRunning > 0; ++k, y += step) {
      const std::uint8_t* row = dark.row(y);
      for (int x = 0; x < width; ++x) {
        if (!running[std::size_t(x)]) continue;
        if (row[x]) {
          ++out[std::size_t(x)];
        } else {
          running[std::size_t(x)] = 0;
          --stillRunning;
        }
      }
    }
  };
  columnRuns(runs.top, 0, 1);
  columnRuns(runs.bottom, height - 1, -1);
  return runs;
}

}  // namespace

BytePlane darkBorders(const BytePlane& dark) {
  const int width = dark.width, height = dark.height;
  const int strokeWidth = typicalStrokeWidth(dark);
  const int radius = std::max(kSmallestSquareRadius, (kStrokesPerSquare * strokeWidth + 1) / 2);
  const int square = 2 * radius + 1;
  const int bodyRadius = kBodyOverStrokeSquare * radius;
  // The body: what holds the wide square, where it reaches the edge, less a
  // stroke along its inner edge, where the square may straddle ink that
  // fills the dips of a wandering edge.
  BytePlane borders(width, height);
  {
    const BytePlane inner = dilateSquare(erodeSquare(dark, bodyRadius, true), bodyRadius - strokeWidth);
    const Components body = findComponents(inner, Connectivity::Eight);
    paintComponents(body, borders, 1, [&](int c) { return body.touchesFrame[std::size_t(c)] != 0; });
  }
  // Along each side, the fitted edge of the border (`edge`), and that edge
  // without its bulges narrower than a few squares (`opened`), both no
  // further in than the dark reaching in from the side. For the opened
  // edge a line falls back to the dark it reaches only where that lies
  // less than a stroke short of the fitted edge: the edge showing between
  // glued ink, not a gap across the border.
  struct SideEdges {
    std::vector<int> edge, opened;
  };
  const auto sideEdges = [&](const std::vector<int>& runs) {
    const std::vector<int> fitted = fittedBorderEdge(runs, kAnchorSquares * square);
    SideEdges side{fitted, fitted};
    for (std::size_t i = 0; i < runs.size(); ++i) {
      side.edge[i] = std::min(fitted[i], runs[i]);
      if (fitted[i] - runs[i] < strokeWidth) side.opened[i] = side.edge[i];
    }
    side.opened = openedEdge(side.opened, kBulgeSquares * square);
    for (std::size_t i = 0; i < runs.size(); ++i) side.opened[i] = std::min(side.opened[i], runs[i]);
    return side;
  };
  const SideRuns runs = sideRuns(dark);
  const SideEdges left = sideEdges(runs.left), right = sideEdges(runs.right);
  const SideEdges top = sideEdges(runs.top), bottom = sideEdges(runs.bottom);
  // The dark outside the opened edges is border. The dark between the
  // opened and the fitted edges comes in pieces: the border's wandering
  // edge, or ink glued along it. A piece goes with the border unless it
  // touches the dark inside the fitted edges (the rest of the ink).
  BytePlane between(width, height), inside(width, height);
  forEachRow(0, height, [&](int y) {
    const std::uint8_t* darkRow = dark.row(y);
    std::uint8_t* borderRow = borders.row(y);
    std::uint8_t* betweenRow = between.row(y);
    std::uint8_t* insideRow = inside.row(y);
    const std::size_t line = std::size_t(y);
    for (int x = 0; x < width; ++x) {
      if (!darkRow[x] || borderRow[x]) continue;
      const std::size_t column = std::size_t(x);
      if (x < left.opened[line] || x >= width - right.opened[line] || y < top.opened[column] ||
          y >= height - bottom.opened[column])
        borderRow[x] = 1;
      else if (x < left.edge[line] || x >= width - right.edge[line] || y < top.edge[column] ||
               y >= height - bottom.edge[column])
        betweenRow[x] = 1;
      else
        insideRow[x] = 1;
    }
  });
  const Components pieces = findComponents(between, Connectivity::Eight);
  std::vector<std::uint8_t> touchesInk(std::size_t(pieces.count()), 0);
  for (std::size_t i = 0; i < pieces.runs.size(); ++i) {
    const PixelRun& run = pieces.runs[i];
    std::uint8_t& touches = touchesInk[std::size_t(pieces.componentOfRun[i])];
    for (int y = std::max(0, run.y - 1); y <= std::min(height - 1, run.y + 1) && !touches; ++y)
      touches = std::uint8_t(std::any_of(inside.row(y) + std::max(0, run.first - 1),
                                         inside.row(y) + std::min(width, run.last + 1),
                                         [](std::uint8_t b) { return b != 0; }));
  }
  paintComponents(pieces, borders, 1, [&](int c) { return !touchesInk[std::size_t(c)]; });
  return borders;
}

void RemoveDarkBorders(WorkingImage& image, const ProgressFn& progress) {
  if (!image.isOpen()) return;
  const auto report = [&](int percent) {
    if (progress) progress(percent);
  };
  const BytePlane dark = darkPlane(image);
  report(20);
  const BytePlane borders = darkBorders(dark);
  report(80);
  if (!anySet(borders)) return report(100);
  const PackedColor paper = paperColour(image, dark);
  const std::uint8_t fill[3] = {std::uint8_t(blueOf(paper)), std::uint8_t(greenOf(paper)),
                                std::uint8_t(redOf(paper))};
  const std::size_t rowBytes = image.PixelGrid.rowBytes();
  std::vector<std::uint8_t> pixels(rowBytes * std::size_t(image.ImageHeight));
  forEachRow(0, image.ImageHeight, [&](int y) {
    std::uint8_t* out = pixels.data() + std::size_t(y) * rowBytes;
    std::copy_n(image.PixelGrid.row(y), rowBytes, out);
    const std::uint8_t* border = borders.row(y);
    for (int x = 0; x < image.ImageWidth; ++x)
      if (border[x]) std::copy_n(fill, 3, out + std::size_t(x) * kGridPixelBytes);
  });
  report(100);
  storeGridBytes(image, pixels);
}

}  // namespace gradbin
