#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/bitmap.h"

namespace gradbin {

// Decodes a whole BMP file held in memory. Uncompressed files keep their pixel
// format and colour table; RLE files come out in Rgb24 with the file's bytes
// kept in origin().originalBytes. A zero-length file is an empty 0 x 0 picture.
// Throws Error(BitmapNotValid) for damaged data, Error(PictureTooLarge) beyond
// limits.h; never reads outside `file`.
Bitmap readBmp(std::span<const std::uint8_t> file);

// Encodes a standard uncompressed BMP in the bitmap's current format (see
// bmp_writer.cpp for the layout). An unchanged RLE picture gives its original
// bytes back.
std::vector<std::uint8_t> writeBmp(const Bitmap& bitmap);

// The same file in pieces, for writing without building it in memory: the
// bytes before the pixels, then each row, bottom-up, pointing into `bitmap`.
struct BmpPieces {
  std::vector<std::uint8_t> head;
  std::vector<std::span<const std::uint8_t>> rows;
};
BmpPieces bmpPieces(const Bitmap& bitmap);

}  // namespace gradbin
