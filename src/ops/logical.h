#pragma once

#include <cstdint>
#include <vector>

#include "image/pixel_grid.h"
#include "platform/bitmap.h"

namespace gradbin {

// The 3x3 logical rule over the interior of the grid: a neighbour is set when
// its red level is not 0, and a pixel turns white (0xFFFFFF) when one of the
// pairs NW-SW, N-S, NE-SE, W-E, NW-SE, NE-SW has both members set, black
// otherwise. The grid is only read and the frame is left alone.

// The plain definition, pixel by pixel, written into `work` through the
// packed colour (nearest colour for formats that cannot hold black or white).
void plainLogical(const PixelGrid& grid, Bitmap& work);

// The same row by row.
class LogicalRows {
 public:
  explicit LogicalRows(const PixelGrid& grid);
  // Moving keeps the flag buffer and the pointers into it; a copy would not.
  LogicalRows(LogicalRows&&) = default;
  LogicalRows(const LogicalRows&) = delete;
  LogicalRows& operator=(const LogicalRows&) = delete;
  // Row y (1 <= y <= height - 2): the interior pixels [1, width - 1) into
  // `out`, in the grid's byte layout. Rows called in turn share the work of
  // the rows they have in common.
  void row(int y, std::uint8_t* out);

 private:
  const PixelGrid& grid_;
  std::vector<std::uint8_t> flags_;  // set-flags of three grid rows
  std::uint8_t *up_, *mid_, *down_;
  int midRow_ = -1;  // the grid row whose flags are in mid_
};

}  // namespace gradbin
