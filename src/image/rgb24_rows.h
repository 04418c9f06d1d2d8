#pragma once

#include <cstdint>

namespace gradbin {

// Bulk writers for rows of 24-bit pictures (bytes B, G, R per pixel), five
// pixels to a vector shuffle. Both write pixels [first, last) of `out` and
// read up to 16 bytes past the last source value they use, so the source
// needs that much room after its end.

// Copies `count` channel values into bytes; false when one lies outside
// 0..255 (the bytes are then not a faithful copy).
bool narrowLevels(const std::int32_t* in, int count, std::uint8_t* out);

// The other way: a 24-bit row to levels in grid order. Reads and writes
// exactly `width` pixels.
void widenBgr24ToRgb(const std::uint8_t* bgr, int width, std::int32_t* rgb);

// From levels in grid order (R, G, B per pixel; pixel x at rgb[3x]).
void writeRgbToBgr24(std::uint8_t* out, const std::uint8_t* rgb, int first, int last);

// From one grey level per pixel (pixel x at level[x]).
void writeGreyToBgr24(std::uint8_t* out, const std::uint8_t* level, int first, int last);

}  // namespace gradbin
