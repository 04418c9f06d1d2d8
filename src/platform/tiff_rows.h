#pragma once

#include <cstdint>

namespace gradbin::tiff {

// What a decoded TIFF row holds, for the pixel formats read without going
// through libtiff's RGBA conversion.
enum class SampleKind { Grey, Palette, Rgb };
enum class Alpha { None, Associated, Unassociated };

struct SampleLayout {
  SampleKind kind = SampleKind::Grey;
  int bits = 8;               // per sample: 1, 2, 4, 8 or 16
  int samples = 1;            // per pixel, extra samples included
  Alpha alpha = Alpha::None;  // in the first sample after the colour ones
  bool minIsWhite = false;    // grey level 0 is white
};

// The bitmap's pixels are:
// - for grey and palette pictures without alpha, the file's values as they
//   are (the colour table says what they mean), 2-bit values widened to one
//   byte (grey levels to 0, 85, 170, 255) and 16-bit levels rounded to 8 bits;
// - for grey with alpha, the grey level on a black-to-white scale, flattened
//   onto white;
// - for colour, bytes B, G, R, flattened onto white, rounded to 8 bits.
// Whether the bitmap holds one byte a pixel or the file's own 1 or 4 bits.
bool keepsFileBits(const SampleLayout& layout);

// Converts `count` pixels of a decoded row (starting at its first pixel) into
// the bitmap row `out`, starting at pixel `x`.
void putPixels(const SampleLayout& layout, const std::uint8_t* row, std::uint8_t* out, std::uint32_t x,
               std::uint32_t count);

// Eight-bit colour with premultiplied alpha (libtiff's RGBA raster), flattened
// onto white: bytes B, G, R.
void putPremultipliedRgba(const std::uint32_t* abgr, std::uint8_t* out, std::uint32_t count);

}  // namespace gradbin::tiff
