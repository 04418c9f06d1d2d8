#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/large_buffer.h"

namespace gradbin {

// Packed colour 0x00BBGGRR: red in the low byte.
using PackedColor = std::uint32_t;

constexpr PackedColor packColor(int r, int g, int b) {
  return static_cast<PackedColor>(r & 0xFF) | (static_cast<PackedColor>(g & 0xFF) << 8) |
         (static_cast<PackedColor>(b & 0xFF) << 16);
}
constexpr int redOf(PackedColor c) { return static_cast<int>(c & 0xFF); }
constexpr int greenOf(PackedColor c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int blueOf(PackedColor c) { return static_cast<int>((c >> 16) & 0xFF); }

// How the pixels of a bitmap are stored in memory. Indexed formats look their
// colours up in the colour table; bit-field formats use the three masks.
enum class PixelFormat {
  Indexed1,
  Indexed4,
  Indexed8,
  BitFields16,  // 5-5-5 by default; any masks, e.g. 5-6-5
  Rgb24,        // bytes B, G, R: the screen format
  Rgb32,        // bytes B, G, R, unused
  BitFields32,  // any masks, e.g. 10-10-10 or X-B-G-R
};

int bitsPerPixel(PixelFormat format);
bool isIndexed(PixelFormat format);

struct ChannelMasks {
  std::uint32_t red = 0;
  std::uint32_t green = 0;
  std::uint32_t blue = 0;

  bool operator==(const ChannelMasks&) const = default;
};

// The default masks of the 16-bit format (5-5-5).
constexpr ChannelMasks kMasks555{0x7C00, 0x03E0, 0x001F};

// Dots per inch along x and y, as the file said; 0 where it said nothing.
// Operations keep it; turning a picture a quarter swaps the two.
struct Resolution {
  double x = 0;
  double y = 0;

  bool known() const noexcept { return x > 0 && y > 0; }
  bool operator==(const Resolution&) const = default;
};

// What the file said that the pixels alone do not: enough to write the
// picture back in its own form.
struct FileOrigin {
  bool coreHeader = false;  // read with the 12-byte header: write it back with one
  // The file's bytes, kept while the pixels are unchanged: a BMP (an RLE file
  // saves byte for byte), or a JPEG whose pixels are its own as stored
  // (upright, grey or colour), which a PDF page then holds as it was.
  // setPixel and markChanged clear them.
  std::vector<std::uint8_t> originalBytes;
  enum class Format { Bmp, Jpeg } originalFormat = Format::Bmp;
  // The bytes when they are a file of `format`; nothing otherwise.
  const std::vector<std::uint8_t>* original(Format format) const noexcept {
    return originalBytes.empty() || originalFormat != format ? nullptr : &originalBytes;
  }
};

// A picture in one pixel format, stored in one contiguous buffer, rows top-down,
// each row padded to 4 bytes (the BMP row layout, so rows cross to and from
// files without reshaping).
class Bitmap {
 public:
  Bitmap() = default;
  // Throws Error(OutOfMemory) when the buffer cannot be had; the caller checks
  // sizes against its limits first.
  Bitmap(int width, int height, PixelFormat format, std::vector<PackedColor> colorTable = {},
         ChannelMasks masks = kMasks555);

  int width() const noexcept { return width_; }
  int height() const noexcept { return height_; }
  bool empty() const noexcept { return width_ == 0 || height_ == 0; }
  PixelFormat format() const noexcept { return format_; }
  const std::vector<PackedColor>& colorTable() const noexcept { return colorTable_; }
  const ChannelMasks& masks() const noexcept { return masks_; }
  std::size_t rowStride() const noexcept { return stride_; }

  // Reading outside the picture gives 0; writing outside is ignored.
  PackedColor pixel(int x, int y) const noexcept;
  // Stores the colour in this bitmap's own format: the nearest table colour
  // (smallest squared distance, lowest index on a tie) in indexed formats, the
  // colour with its low bits dropped in bit-field formats.
  void setPixel(int x, int y, PackedColor color) noexcept;

  // Raw rows for bulk loops. Writing through mutableRow forgets nothing by
  // itself: whoever changes the pixels of a bitmap read from a file calls
  // markChanged() first, once, and may then write rows from several threads.
  const std::uint8_t* row(int y) const noexcept { return data_.data() + stride_ * std::size_t(y); }
  std::uint8_t* mutableRow(int y) noexcept { return data_.data() + stride_ * std::size_t(y); }

  // The nearest colour this bitmap can hold, as setPixel would store it.
  PackedColor nearestStorable(PackedColor color) const noexcept;
  // The table index setPixel stores for `color` in an indexed format: the
  // nearest colour. A grey is looked up in a table built with the bitmap,
  // so grey pictures are written as fast as colour ones.
  unsigned nearestIndex(PackedColor color) const noexcept;

  const Resolution& resolution() const noexcept { return resolution_; }
  void setResolution(Resolution resolution) noexcept { resolution_ = resolution; }

  const FileOrigin& origin() const noexcept { return origin_; }
  FileOrigin& origin() noexcept { return origin_; }
  // Only writes when there is something to forget, so that after one call
  // rows may be written from several threads.
  void markChanged() noexcept {
    if (!origin_.originalBytes.empty()) origin_.originalBytes.clear();
  }

 private:
  std::size_t indexCount() const noexcept;
  void buildGreyIndices() noexcept;

  int width_ = 0;
  int height_ = 0;
  PixelFormat format_ = PixelFormat::Rgb24;
  std::vector<PackedColor> colorTable_;
  // For indexed formats: the index of the nearest table colour to each grey.
  std::array<std::uint8_t, 256> greyIndices_{};
  ChannelMasks masks_;
  std::size_t stride_ = 0;
  LargeBuffer data_;
  Resolution resolution_;
  FileOrigin origin_;
};

// Row stride of a BMP row: bits rounded up to whole 32-bit words. Returns 0 and
// sets ok = false when the size does not fit.
std::size_t bmpRowStride(std::uint64_t width, int bitsPerPixel, bool& ok);

}  // namespace gradbin
