#include "ops/invert.h"

#include <cstdint>

namespace gradbin {

namespace {

inline std::int32_t inverted(std::int32_t c) noexcept {
  return static_cast<std::int32_t>(255u - static_cast<std::uint32_t>(c));
}

}  // namespace

void invertSpan(PixelRec* __restrict row, int first, int last) noexcept {
  for (int x = first; x < last; ++x) {
    row[x].R = inverted(row[x].R);
    row[x].G = inverted(row[x].G);
    row[x].B = inverted(row[x].B);
  }
}

void invertBytes(std::uint8_t* __restrict first, std::uint8_t* __restrict last) noexcept {
  for (; first < last; ++first) *first = static_cast<std::uint8_t>(255 - *first);
}

}  // namespace gradbin
