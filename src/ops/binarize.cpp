#include "ops/binarize.h"

#include "image/row_pipeline.h"
#include "ops/commands.h"

namespace gradbin {

void binarizeRow(std::uint8_t* __restrict row, int width, std::int32_t threshold) noexcept {
  for (int x = 0; x < width; ++x, row += kGridPixelBytes) {
    const std::uint8_t level = row[kRedByte] > threshold ? 255 : 0;
    row[0] = level;
    row[1] = level;
    row[2] = level;
  }
}

void Binarize(WorkingImage& image, std::int32_t threshold, const ProgressFn& progress) {
  if (!image.isOpen()) return;
  const int width = image.ImageWidth;
  const auto kernel = [width, threshold](std::uint8_t* row, int) { binarizeRow(row, width, threshold); };
  // The row kernel is already the plain definition, pixel by pixel.
  const auto plain = [&kernel](PixelGrid& grid) {
    for (int y = 0; y < grid.height(); ++y) kernel(grid.row(y), y);
  };
  changeGridRows(image, progress, GridPass{}, kernel, plain);
}

}  // namespace gradbin
