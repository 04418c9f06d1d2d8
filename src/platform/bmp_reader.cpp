#include <cstring>

#include "platform/bmp_codec.h"
#include "platform/bmp_format.h"

namespace gradbin {

namespace {

// Uncompressed rows are already in the bitmap's own layout: one copy per row,
// flipped when the file stores them bottom-up. The row padding is zeroed
// rather than carried over from the file.
Bitmap readPlainRows(std::span<const std::uint8_t> file, const bmp::Layout& layout) {
  Bitmap bitmap(layout.width, layout.height, layout.format, layout.colorTable, layout.masks);
  const std::size_t stride = layout.rowStride;
  const std::size_t usedBytes =
      (std::size_t(layout.width) * std::size_t(bitsPerPixel(layout.format)) + 7) / 8;
  const std::uint8_t* pixels = file.data() + layout.pixelOffset;
  for (int y = 0; y < layout.height; ++y) {
    const int fileRow = layout.topDown ? y : layout.height - 1 - y;
    std::uint8_t* row = bitmap.mutableRow(y);
    std::memcpy(row, pixels + std::size_t(fileRow) * stride, usedBytes);
    std::memset(row + usedBytes, 0, stride - usedBytes);
  }
  bitmap.origin().coreHeader = layout.coreHeader;
  return bitmap;
}

}  // namespace

Bitmap readBmp(std::span<const std::uint8_t> file) {
  if (file.empty()) return Bitmap();
  const bmp::Layout layout = bmp::parseHeader(file);
  if (layout.width == 0 || layout.height == 0) return Bitmap();
  if (layout.encoding == bmp::Encoding::Plain) return readPlainRows(file, layout);
  Bitmap bitmap = bmp::decodeRle(file.subspan(layout.pixelOffset), layout);
  bitmap.origin().originalBytes.assign(file.begin(), file.end());
  return bitmap;
}

}  // namespace gradbin
