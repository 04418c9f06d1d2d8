#pragma once

#include <cstdint>
#include <vector>

#include "ops/page/page_picture.h"

namespace gradbin {

// Connected components of the set (non-zero) pixels of a plane, found on
// runs of set pixels with a union-find, so that the work grows with the
// runs, not with the pixels.

enum class Connectivity { Four, Eight };

struct PixelRun {
  int y;
  int first;  // [first, last) along the row
  int last;
};

struct Components {
  std::vector<PixelRun> runs;              // row by row, left to right
  std::vector<int> componentOfRun;         // 0 .. count() - 1
  std::vector<std::int64_t> pixels;        // per component
  std::vector<std::uint8_t> touchesFrame;  // per component: reaches the first or last row or column

  int count() const noexcept { return int(pixels.size()); }
};

Components findComponents(const BytePlane& mask, Connectivity connectivity);
// The same on `width` x `height` bytes, row after row.
Components findComponents(const std::uint8_t* mask, int width, int height, Connectivity connectivity);

// Sets every pixel of the runs of the components that `chosen` picks to
// `value`.
template <typename Chosen>
void paintComponents(const Components& components, BytePlane& plane, std::uint8_t value, Chosen chosen) {
  for (std::size_t i = 0; i < components.runs.size(); ++i) {
    if (!chosen(components.componentOfRun[i])) continue;
    const PixelRun& run = components.runs[i];
    std::uint8_t* row = plane.row(run.y);
    for (int x = run.first; x < run.last; ++x) row[x] = value;
  }
}

}  // namespace gradbin
