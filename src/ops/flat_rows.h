#pragma once

#include <cstdint>

#include "image/pixel_grid.h"

namespace gradbin {

// A grid row seen as one flat array of channel values R, G, B, R, G, B, ...:
// the 3x3 filters treat every channel alike, so their loops run over this
// array with the neighbouring columns kChannels values away, which the
// compiler turns into vector code.
constexpr int kChannels = 3;
static_assert(sizeof(PixelRec) == kChannels * sizeof(std::int32_t) &&
                  alignof(PixelRec) == alignof(std::int32_t),
              "a PixelRec must be three packed 32-bit channels");

inline const std::int32_t* channels(const PixelRec* row) noexcept {
  return reinterpret_cast<const std::int32_t*>(row);
}
inline std::int32_t* channels(PixelRec* row) noexcept { return reinterpret_cast<std::int32_t*>(row); }

}  // namespace gradbin
