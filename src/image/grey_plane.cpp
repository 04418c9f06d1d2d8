#include "image/grey_plane.h"

#include "image/row_pipeline.h"

namespace gradbin {

namespace {

void spreadRow(std::uint8_t* __restrict row, const std::uint8_t* __restrict level, int width) {
  for (int x = 0; x < width; ++x, row += kGridPixelBytes) row[0] = row[1] = row[2] = level[x];
}

}  // namespace

void storeGreyPlane(WorkingImage& image, const std::uint8_t* levels, const ProgressFn& progress) {
  if (!image.isOpen()) return;
  const int width = image.ImageWidth;
  const auto kernel = [levels, width](std::uint8_t* row, int y) {
    spreadRow(row, levels + std::size_t(y) * std::size_t(width), width);
  };
  const auto plain = [&kernel](PixelGrid& grid) {
    for (int y = 0; y < grid.height(); ++y) kernel(grid.row(y), y);
  };
  changeGridRows(image, progress, GridPass{}, kernel, plain);
}

}  // namespace gradbin
