#include <omp.h>

#include <algorithm>

#include "image/plain_order.h"
#include "ops/commands.h"
#include "ops/logical_filter.h"
#include "ops/mask_filter.h"
#include "ops/median_filter.h"

namespace gradbin {

namespace {

// Runs a drawing filter as one band of interior rows per thread: the grid is
// only read and each band writes its own rows of the work image, so the bands
// are independent. Then the grid is reloaded from the work image and the
// display brought up to date. All bands move at the same pace, so when the
// calling thread's band has done k rows, the pass as a whole has done about
// k * bands: the calling thread reports each interior row's progress once, in
// order, as the pass gets there. With one thread the bands are one pass that
// reloads and shows each row as soon as it lets go of it.
template <typename BandPass>
void drawInBands(WorkingImage& image, const ProgressFn& progress, BandPass pass) {
  const int width = image.ImageWidth;
  const int height = image.ImageHeight;
  const int interiorRows = height - 2;
  image.WorkImage.markChanged();
  if (width > 2 && interiorRows > 0) {
    int nextReported = 1;
    const auto reportUpTo = [&](int row) {
      for (; progress && nextReported <= row; ++nextReported) {
        progress(interiorProgress(nextReported, width - 2, width, height));
      }
    };
    const int bands = std::clamp(omp_get_max_threads(), 1, interiorRows);
    if (bands == 1) {
      // One thread: reload each grid row and show it as soon as the pass
      // lets go of it, while it is still in cache.
      image.DisplayImage.markChanged();
      pass(InteriorRows{}, [&](int row) {
        loadGridRows(image, row, row + 1);
        copyImageRows(image, CopyDirection::ToDisplay, row, row + 1);
        if (row >= 1 && row <= height - 2) reportUpTo(row);
      });
      return;
    }
#pragma omp parallel num_threads(bands)
    {
      const int band = omp_get_thread_num();
      const InteriorRows rows{1 + interiorRows * band / bands, 1 + interiorRows * (band + 1) / bands};
      RowDoneFn tick;
      if (band == 0) {
        tick = [&](int row) {
          if (row >= rows.first && row < rows.last)
            reportUpTo(std::min(height - 2, (row - rows.first + 1) * bands));
        };
      }
      pass(rows, tick);
    }
    reportUpTo(height - 2);
  }
  CopyImage(image, CopyDirection::ToDisplay);
  loadGridRows(image, 0, height);
}

// The plain order of the drawing pattern: `draw` over the whole interior,
// then the copy to the display and the load.
template <typename Draw>
void drawThenLoad(WorkingImage& image, const ProgressFn& progress, Draw draw) {
  draw();
  CopyImage(image, CopyDirection::ToDisplay);
  TransferGrid(image, GridDirection::Load);
  const int width = image.ImageWidth, height = image.ImageHeight;
  if (progress && width > 2 && height > 2) progress(interiorProgress(height - 2, width - 2, width, height));
}

}  // namespace

void Logical(WorkingImage& image, const ProgressFn& progress) {
  if (!image.isOpen()) return;
  if (plainOrder())
    return drawThenLoad(image, progress, [&image] { plainLogical(image.PixelGrid, image.WorkImage); });
  drawInBands(image, progress, [&image](InteriorRows rows, const RowDoneFn& tick) {
    applyLogicalFilter(image.PixelGrid, image.WorkImage, tick, rows);
  });
}

void Mathematical(WorkingImage& image, const Mask& mask, const ProgressFn& progress) {
  if (!image.isOpen()) return;
  if (plainOrder()) {
    return drawThenLoad(image, progress,
                        [&image, &mask] { plainMask(image.PixelGrid, image.WorkImage, mask); });
  }
  drawInBands(image, progress, [&image, &mask](InteriorRows rows, const RowDoneFn& tick) {
    applyMaskFilter(image.PixelGrid, image.WorkImage, mask, tick, rows);
  });
}

// On one thread the closing transfer and the copy to the display run row by
// row as the pass lets go of a row, while the row is still in cache; nothing in the pass reads the work
// image its stores write. With the columns shared among threads a finished
// row lies in several caches, and one transfer of all rows on all threads
// afterwards costs less.
void MedianFilter(WorkingImage& image, const ProgressFn& progress) {
  if (!image.isOpen()) return;
  if (plainOrder()) {
    plainMedian(image.PixelGrid);
    TransferGrid(image, GridDirection::Store);
    const int width = image.ImageWidth, height = image.ImageHeight;
    if (progress && width > 2 && height > 2) progress(interiorProgress(height - 2, width - 2, width, height));
    return;
  }
  if (medianFilterThreads(image.PixelGrid) > 1) {
    applyMedianFilter(image.PixelGrid, progress);
    TransferGrid(image, GridDirection::Store);
    return;
  }
  image.DisplayImage.markChanged();
  applyMedianFilter(image.PixelGrid, progress, [&image](int row) {
    storeGridRows(image, row, row + 1);
    copyImageRows(image, CopyDirection::ToDisplay, row, row + 1);
  });
}

}  // namespace gradbin
