#include "ops/binarize.h"

namespace gradbin {

void binarizeRow(PixelRec* __restrict row, int width, std::int32_t threshold,
                 std::uint8_t* __restrict levels) noexcept {
  for (int x = 0; x < width; ++x) {
    const std::int32_t level = row[x].R > threshold ? 255 : 0;
    row[x].R = level;
    row[x].G = level;
    row[x].B = level;
  }
  if (levels) {
    for (int x = 0; x < width; ++x) levels[x] = static_cast<std::uint8_t>(row[x].R);
  }
}

}  // namespace gradbin
