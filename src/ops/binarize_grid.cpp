#include "ops/binarize_grid.h"

#include <algorithm>

#include "image/row_blocks.h"
#include "ops/grey.h"

namespace gradbin {

std::vector<std::uint8_t> greyPlaneOf(const WorkingImage& image) {
  const int width = image.ImageWidth;
  std::vector<std::uint8_t> plane(std::size_t(width) * std::size_t(image.ImageHeight));
  forEachRow(0, image.ImageHeight, [&](int y) {
    const PixelRec* row = image.PixelGrid[y];
    std::uint8_t* out = plane.data() + std::size_t(y) * width;
    for (int x = 0; x < width; ++x)
      out[x] = std::uint8_t(std::clamp(greyLevel(row[x].R, row[x].G, row[x].B), 0, 255));
  });
  return plane;
}

void storeBlackAndWhite(WorkingImage& image, const std::uint8_t* levels) {
  const int width = image.ImageWidth;
  forEachRow(0, image.ImageHeight, [&](int y) {
    PixelRec* row = image.PixelGrid[y];
    const std::uint8_t* in = levels + std::size_t(y) * width;
    for (int x = 0; x < width; ++x) row[x] = PixelRec{in[x], in[x], in[x]};
  });
  TransferGrid(image, GridDirection::Store);
}

}  // namespace gradbin
