#include "ops/commands.h"
#include "ops/logical_filter.h"
#include "ops/mask_filter.h"
#include "ops/median_filter.h"

namespace gradbin {

// Each command runs its closing transfer row by row as the pass lets go of a
// row, while the row is still in cache; the display copy comes last. The
// results are those of the transfer run after the whole pass: the drawing
// filters reload a grid row only once they read it no more, and nothing in
// the median pass reads the work image its stores write.

void Logical(WorkingImage& image, const ProgressFn& progress) {
  if (!image.isOpen()) return;
  applyLogicalFilter(image.PixelGrid, image.WorkImage, progress,
                     [&image](int row) { loadGridRows(image, row, row + 1); });
  CopyImage(image, CopyDirection::ToDisplay);
}

void Mathematical(WorkingImage& image, const Mask& mask, const ProgressFn& progress) {
  if (!image.isOpen()) return;
  applyMaskFilter(image.PixelGrid, image.WorkImage, mask, progress,
                  [&image](int row) { loadGridRows(image, row, row + 1); });
  CopyImage(image, CopyDirection::ToDisplay);
}

void MedianFilter(WorkingImage& image, const ProgressFn& progress) {
  if (!image.isOpen()) return;
  applyMedianFilter(image.PixelGrid, progress, [&image](int row) { storeGridRows(image, row, row + 1); });
  CopyImage(image, CopyDirection::ToDisplay);
}

}  // namespace gradbin
