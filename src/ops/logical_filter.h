#pragma once

#include "image/pixel_grid.h"
#include "ops/interior_rows.h"
#include "ops/row_done.h"
#include "platform/bitmap.h"

namespace gradbin {

// The 3x3 logical rule over the interior of the grid: a neighbour is set when
// its red level is not 0, and a pixel turns white (0xFFFFFF) when one of the
// pairs NW-SW, N-S, NE-SE, W-E, NW-SE, NE-SW has both members set, black
// otherwise. Results go into `work` (nearest colour for formats that cannot
// hold black or white); the grid is only read and the frame is left alone.
// Tells `rowDone` each row, top to
// bottom, once the pass reads that grid row no more and has finished that row
// of `work`.
// `rows` limits the pass to a band of interior rows; bands side by side give
// the whole pass, and may run at the same time, each reading one grid row
// beyond either edge.
// The plain definition of the same, pixel by pixel through the packed colour.
void plainLogical(const PixelGrid& grid, Bitmap& work);

void applyLogicalFilter(const PixelGrid& grid, Bitmap& work, const RowDoneFn& rowDone = {},
                        InteriorRows rows = {});

}  // namespace gradbin
