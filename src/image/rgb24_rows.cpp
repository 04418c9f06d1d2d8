#include "image/rgb24_rows.h"

#include <cstring>

namespace gradbin {

namespace {

using Bytes = std::uint8_t __attribute__((vector_size(16)));

constexpr int kBytesPerPixel = 3;
constexpr int kBlock = 5;  // pixels to a 16-byte vector

inline Bytes loadBytes(const std::uint8_t* p) {
  Bytes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

[[gnu::target_clones("avx2", "default")]] bool narrowLevels(const std::int32_t* __restrict in, int count,
                                                            std::uint8_t* __restrict out) {
  std::uint32_t outside = 0;
  for (int x = 0; x < count; ++x) {
    outside |= static_cast<std::uint32_t>(in[x]) & ~0xFFu;
    out[x] = static_cast<std::uint8_t>(in[x]);
  }
  return outside == 0;
}

[[gnu::target_clones("avx2", "default")]] void widenBgr24ToRgb(const std::uint8_t* __restrict bgr, int width,
                                                               std::int32_t* __restrict rgb) {
  for (int x = 0; x < width; ++x, bgr += kBytesPerPixel, rgb += kBytesPerPixel) {
    rgb[0] = bgr[2];
    rgb[1] = bgr[1];
    rgb[2] = bgr[0];
  }
}

// Each 16-byte store writes the first byte of the pixel after its block too;
// blocks run only while that pixel is below `last`, so that a later block or
// the tail writes it again with its own value.

[[gnu::target_clones("avx2", "default")]] void writeRgbToBgr24(std::uint8_t* out, const std::uint8_t* rgb,
                                                               int first, int last) {
  constexpr Bytes swapRedBlue = {2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15};
  int x = first;
  for (; x + kBlock < last; x += kBlock) {
    const Bytes bgr = __builtin_shuffle(loadBytes(rgb + kBytesPerPixel * x), swapRedBlue);
    std::memcpy(out + kBytesPerPixel * x, &bgr, sizeof bgr);
  }
  for (; x < last; ++x) {
    out[3 * x] = rgb[3 * x + 2];
    out[3 * x + 1] = rgb[3 * x + 1];
    out[3 * x + 2] = rgb[3 * x];
  }
}

[[gnu::target_clones("avx2", "default")]] void writeGreyToBgr24(std::uint8_t* out, const std::uint8_t* level,
                                                                int first, int last) {
  constexpr Bytes spread = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5};
  int x = first;
  for (; x + kBlock < last; x += kBlock) {
    const Bytes grey = __builtin_shuffle(loadBytes(level + x), spread);
    std::memcpy(out + kBytesPerPixel * x, &grey, sizeof grey);
  }
  for (; x < last; ++x) out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = level[x];
}

}  // namespace gradbin
