#pragma once

#include <array>
#include <cstdint>

#include "image/pixel_grid.h"
#include "ops/interior_rows.h"
#include "ops/row_done.h"
#include "platform/bitmap.h"

namespace gradbin {

// Nine weights in row-major order over the 3x3 neighbourhood (NW, N, NE, W,
// pixel, E, SW, S, SE).
using MaskWeights = std::array<std::int32_t, 9>;

// The sum of the weights in wrapping signed 32-bit arithmetic, raised to 1
// when it is below 1.
std::int32_t maskDivisor(const MaskWeights& mask) noexcept;

// Exact truncating division of any s in 0..2^31-1 by a fixed divisor in
// 1..2^31-1, as one multiply and one shift: s / n == (s * multiplier) >> shift.
struct UnsignedDivisor {
  std::uint64_t multiplier = 1;
  int shift = 0;

  explicit UnsignedDivisor(std::uint32_t divisor) noexcept;
  std::uint32_t divide(std::uint32_t s) const noexcept {
    return static_cast<std::uint32_t>((s * multiplier) >> shift);
  }
};

// The weighted-mask filter over the interior of the grid. Per channel:
// s = sum of weight * neighbour in wrapping signed 32-bit arithmetic; negative
// s becomes 0; s / maskDivisor(mask), truncating; the low 8 bits are the
// output level. Results go into `work` (nearest colour for formats that cannot
// hold it exactly); the grid is only read and the frame is left alone.
// Tells `rowDone` each row, top to
// bottom, once the pass reads that grid row no more and has finished that row
// of `work`.
// `rows` limits the pass to a band of interior rows; bands side by side give
// the whole pass, and may run at the same time, each reading one grid row
// beyond either edge.
// The plain definition of the same, pixel by pixel and channel by channel in
// wrapping 32-bit arithmetic, written through the packed colour.
void plainMask(const PixelGrid& grid, Bitmap& work, const MaskWeights& mask);

void applyMaskFilter(const PixelGrid& grid, Bitmap& work, const MaskWeights& mask,
                     const RowDoneFn& rowDone = {}, InteriorRows rows = {});

}  // namespace gradbin
