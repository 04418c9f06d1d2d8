#include "ops/invert.h"

#include "image/row_pipeline.h"
#include "ops/commands.h"

namespace gradbin {

void invertPixels(std::uint8_t* __restrict row, int first, int last) noexcept {
  std::uint8_t* const end = row + std::size_t(last) * kGridPixelBytes;
  for (std::uint8_t* byte = row + std::size_t(first) * kGridPixelBytes; byte < end; ++byte) {
    *byte = static_cast<std::uint8_t>(255 - *byte);
  }
}

// The grid is first reloaded from what the display shows; only the interior
// is inverted.
void Invert(WorkingImage& image, const ProgressFn& progress) {
  if (!image.isOpen()) return;
  const int width = image.ImageWidth, height = image.ImageHeight;
  const auto kernel = [width, height](std::uint8_t* row, int y) {
    if (width > 2 && y >= 1 && y <= height - 2) invertPixels(row, 1, width - 1);
  };
  // The row kernel is already the plain definition, pixel by pixel.
  const auto plain = [&kernel](PixelGrid& grid) {
    for (int y = 0; y < grid.height(); ++y) kernel(grid.row(y), y);
  };
  changeGridRows(image, progress, GridPass{ProgressFormula::Interior, true}, kernel, plain);
}

}  // namespace gradbin
