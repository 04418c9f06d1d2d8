#pragma once

#include <functional>

#include "image/pixel_grid.h"
#include "image/progress.h"

namespace gradbin {

// The 3x3 median filter, in place over the interior of the grid in raster
// order: each channel of a pixel becomes the fifth smallest of the nine values
// of its neighbourhood as it stands at that moment, so the row above and the
// pixel to the left are already filtered. The frame is left alone. Reports
// interior progress once per row, in order, from the calling thread. Tells
// `rowDone` each row once that grid row holds its final values; rows may be
// told from several threads at once, never the same row twice.
// The plain definition of the same: in raster order, the nine records around
// a pixel copied, each channel put in order with the exchange sort, the fifth
// taken.
void plainMedian(PixelGrid& grid);

void applyMedianFilter(PixelGrid& grid, const ProgressFn& progress,
                       const std::function<void(int)>& rowDone = {});

// How many threads applyMedianFilter shares the grid's columns among.
int medianFilterThreads(const PixelGrid& grid);

}  // namespace gradbin
