#include "ops/commands.h"
#include "ops/logical_filter.h"
#include "ops/mask_filter.h"
#include "ops/median_filter.h"

namespace gradbin {

void Logical(WorkingImage& image, const ProgressFn& progress) {
  if (!image.isOpen()) return;
  applyLogicalFilter(image.PixelGrid, image.WorkImage, progress);
  CopyImage(image, CopyDirection::ToDisplay);
  TransferGrid(image, GridDirection::Load);
}

void Mathematical(WorkingImage& image, const Mask& mask, const ProgressFn& progress) {
  if (!image.isOpen()) return;
  applyMaskFilter(image.PixelGrid, image.WorkImage, mask, progress);
  CopyImage(image, CopyDirection::ToDisplay);
  TransferGrid(image, GridDirection::Load);
}

void MedianFilter(WorkingImage& image, const ProgressFn& progress) {
  if (!image.isOpen()) return;
  applyMedianFilter(image.PixelGrid, progress);
  TransferGrid(image, GridDirection::Store);
}

}  // namespace gradbin
