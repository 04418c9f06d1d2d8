#include "platform/orientation.h"

#include <cstring>

namespace gradbin {

namespace {

constexpr std::size_t kTiffHeaderSize = 8;
constexpr std::size_t kDirectoryEntrySize = 12;
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;

class TiffBytes {
 public:
  TiffBytes(std::span<const std::uint8_t> bytes, bool bigEndian) : bytes_(bytes), bigEndian_(bigEndian) {}
  bool has(std::uint64_t at, std::uint64_t size) const { return at + size <= bytes_.size(); }
  std::uint16_t u16(std::size_t at) const {
    return bigEndian_ ? std::uint16_t(bytes_[at] << 8 | bytes_[at + 1])
                      : std::uint16_t(bytes_[at] | bytes_[at + 1] << 8);
  }
  std::uint32_t u32(std::size_t at) const {
    return bigEndian_ ? std::uint32_t(u16(at)) << 16 | u16(at + 2)
                      : std::uint32_t(u16(at + 2)) << 16 | u16(at);
  }

 private:
  std::span<const std::uint8_t> bytes_;
  bool bigEndian_;
};

// Where stored pixel (sx, sy) of a w x h picture comes from for output (x, y).
struct Source {
  int x;
  int y;
};

Source sourceOf(int orientation, int x, int y, int w, int h) {
  switch (orientation) {
    case 2:
      return {w - 1 - x, y};
    case 3:
      return {w - 1 - x, h - 1 - y};
    case 4:
      return {x, h - 1 - y};
    case 5:
      return {y, x};
    case 6:
      return {y, h - 1 - x};
    case 7:
      return {w - 1 - y, h - 1 - x};
    case 8:
      return {w - 1 - y, x};
    default:
      return {x, y};
  }
}

}  // namespace

int exifOrientation(std::span<const std::uint8_t> tiff) {
  if (tiff.size() < kTiffHeaderSize) return kUpright;
  bool bigEndian;
  if (tiff[0] == 'I' && tiff[1] == 'I') {
    bigEndian = false;
  } else if (tiff[0] == 'M' && tiff[1] == 'M') {
    bigEndian = true;
  } else {
    return kUpright;
  }
  const TiffBytes bytes(tiff, bigEndian);
  if (bytes.u16(2) != 42) return kUpright;
  const std::uint64_t directory = bytes.u32(4);
  if (!bytes.has(directory, 2)) return kUpright;
  const unsigned count = bytes.u16(std::size_t(directory));
  for (unsigned i = 0; i < count; ++i) {
    const std::uint64_t entry = directory + 2 + std::uint64_t(i) * kDirectoryEntrySize;
    if (!bytes.has(entry, kDirectoryEntrySize)) return kUpright;
    const auto at = std::size_t(entry);
    if (bytes.u16(at) != kOrientationTag) continue;
    if (bytes.u16(at + 2) != kShortType || bytes.u32(at + 4) != 1) return kUpright;
    const int orientation = bytes.u16(at + 8);
    return orientation >= 1 && orientation <= 8 ? orientation : kUpright;
  }
  return kUpright;
}

Bitmap orientedBitmap(const Bitmap& stored, int orientation) {
  if (orientation < 2 || orientation > 8 || stored.empty()) return stored;
  const int w = stored.width(), h = stored.height();
  const bool swapped = orientation >= 5;
  Bitmap result(swapped ? h : w, swapped ? w : h, stored.format(), stored.colorTable(), stored.masks());
  const int bits = bitsPerPixel(stored.format());
  if (bits % 8 != 0) {
    for (int y = 0; y < result.height(); ++y) {
      for (int x = 0; x < result.width(); ++x) {
        const Source s = sourceOf(orientation, x, y, w, h);
        result.setPixel(x, y, stored.pixel(s.x, s.y));
      }
    }
    return result;
  }
  const auto bytesPerPixel = std::size_t(bits / 8);
  for (int y = 0; y < result.height(); ++y) {
    std::uint8_t* out = result.mutableRow(y);
    for (int x = 0; x < result.width(); ++x, out += bytesPerPixel) {
      const Source s = sourceOf(orientation, x, y, w, h);
      std::memcpy(out, stored.row(s.y) + std::size_t(s.x) * bytesPerPixel, bytesPerPixel);
    }
  }
  return result;
}

}  // namespace gradbin
