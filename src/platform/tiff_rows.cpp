#include "platform/tiff_rows.h"

#include <algorithm>
#include <cstring>

namespace gradbin::tiff {

namespace {

constexpr std::uint8_t kTwoBitGreyStep = 85;  // 0, 85, 170, 255

std::uint8_t to8(std::uint8_t value) { return value; }
// Rounded, not truncated: 0x807F gives 0x80, as 128.498 would.
std::uint8_t to8(std::uint16_t value) { return std::uint8_t((std::uint32_t(value) * 255 + 32767) / 65535); }

template <typename Sample>
constexpr std::uint32_t kMaxSample = (std::uint32_t{1} << (8 * sizeof(Sample))) - 1;

// A colour sample seen through its alpha against a white background.
template <typename Sample>
std::uint32_t overWhite(std::uint32_t colour, std::uint32_t alpha, Alpha kind) {
  constexpr std::uint64_t max = kMaxSample<Sample>;
  if (kind == Alpha::Unassociated) {
    return std::uint32_t((colour * std::uint64_t(alpha) + max * (max - alpha) + max / 2) / max);
  }
  // Associated: the colour is already weighed by the alpha; a colour above
  // its alpha is damaged data, held to white.
  return std::uint32_t(std::min<std::uint64_t>(max, colour + (max - alpha)));
}

// Copies `bitCount` bits from the start of `from` into `to` at bit `toBit`,
// leaving the bits around them as they were.
void copyBits(const std::uint8_t* from, std::uint8_t* to, std::uint64_t toBit, std::uint64_t bitCount) {
  if (toBit % 8 == 0) {
    std::uint8_t* start = to + toBit / 8;
    const std::size_t whole = bitCount / 8;
    std::memcpy(start, from, whole);
    if (const unsigned rest = bitCount % 8) {
      const auto mask = std::uint8_t(0xFF00u >> rest);
      start[whole] = std::uint8_t((start[whole] & ~mask) | (from[whole] & mask));
    }
    return;
  }
  // Tiles narrower than a byte's worth of pixels: rare, so bit by bit.
  for (std::uint64_t i = 0; i < bitCount; ++i) {
    const bool set = (from[i / 8] >> (7 - i % 8)) & 1;
    const std::uint64_t at = toBit + i;
    const auto bit = std::uint8_t(0x80u >> (at % 8));
    to[at / 8] = set ? std::uint8_t(to[at / 8] | bit) : std::uint8_t(to[at / 8] & ~bit);
  }
}

void putTwoBit(const SampleLayout& layout, const std::uint8_t* row, std::uint8_t* out, std::uint32_t count) {
  const std::uint8_t scale = layout.kind == SampleKind::Grey ? kTwoBitGreyStep : 1;
  for (std::uint32_t i = 0; i < count; ++i) {
    const unsigned value = (row[i / 4] >> (6 - 2 * (i % 4))) & 3;
    out[i] = std::uint8_t(value * scale);
  }
}

template <typename Sample>
void putGrey(const SampleLayout& layout, const Sample* row, std::uint8_t* out, std::uint32_t count) {
  const int step = layout.samples;
  if (layout.alpha == Alpha::None) {
    if constexpr (sizeof(Sample) == 1) {
      if (step == 1) {
        std::memcpy(out, row, count);
        return;
      }
    }
    for (std::uint32_t i = 0; i < count; ++i) out[i] = to8(row[std::size_t(i) * step]);
    return;
  }
  constexpr std::uint32_t max = kMaxSample<Sample>;
  for (std::uint32_t i = 0; i < count; ++i) {
    const Sample* pixel = row + std::size_t(i) * step;
    const std::uint32_t alpha = pixel[1];
    std::uint32_t level = pixel[0];
    if (layout.minIsWhite) {
      // Seen from white: the premultiplied level is alpha - stored.
      level = layout.alpha == Alpha::Unassociated ? max - level : (level > alpha ? 0 : alpha - level);
    }
    out[i] = to8(Sample(overWhite<Sample>(level, alpha, layout.alpha)));
  }
}

template <int kStep, typename Sample>
void swapToBgr(const Sample* row, std::uint8_t* out, std::uint32_t count, int step) {
  // A constant step lets the compiler unroll and vectorise the common case.
  if constexpr (kStep > 0) step = kStep;
  for (std::uint32_t i = 0; i < count; ++i) {
    const Sample* pixel = row + std::size_t(i) * step;
    out[3 * i] = to8(pixel[2]);
    out[3 * i + 1] = to8(pixel[1]);
    out[3 * i + 2] = to8(pixel[0]);
  }
}

template <typename Sample>
void putRgb(const SampleLayout& layout, const Sample* row, std::uint8_t* out, std::uint32_t count) {
  const int step = layout.samples;
  if (layout.alpha == Alpha::None) {
    if (step == 3) {
      swapToBgr<3>(row, out, count, step);
    } else {
      swapToBgr<0>(row, out, count, step);
    }
    return;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    const Sample* pixel = row + std::size_t(i) * step;
    const std::uint32_t alpha = pixel[3];
    for (int c = 0; c < 3; ++c)
      out[3 * i + 2 - c] = to8(Sample(overWhite<Sample>(pixel[c], alpha, layout.alpha)));
  }
}

template <typename Sample>
void putSamples(const SampleLayout& layout, const std::uint8_t* row, std::uint8_t* out, std::uint32_t x,
                std::uint32_t count) {
  // Decoded rows start on a sample boundary of a malloc'd buffer.
  const auto* samples = reinterpret_cast<const Sample*>(row);
  if (layout.kind == SampleKind::Rgb) {
    putRgb(layout, samples, out + std::size_t(x) * 3, count);
  } else {
    putGrey(layout, samples, out + x, count);
  }
}

}  // namespace

bool keepsFileBits(const SampleLayout& layout) {
  return layout.kind != SampleKind::Rgb && layout.samples == 1 && (layout.bits == 1 || layout.bits == 4);
}

void putPixels(const SampleLayout& layout, const std::uint8_t* row, std::uint8_t* out, std::uint32_t x,
               std::uint32_t count) {
  if (keepsFileBits(layout)) {
    copyBits(row, out, std::uint64_t(x) * layout.bits, std::uint64_t(count) * layout.bits);
  } else if (layout.bits == 2) {
    putTwoBit(layout, row, out + x, count);
  } else if (layout.bits == 16) {
    putSamples<std::uint16_t>(layout, row, out, x, count);
  } else {
    putSamples<std::uint8_t>(layout, row, out, x, count);
  }
}

void putPremultipliedRgba(const std::uint32_t* abgr, std::uint8_t* out, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t pixel = abgr[i];
    const std::uint32_t alpha = pixel >> 24;
    for (int c = 0; c < 3; ++c) {
      const std::uint32_t colour = (pixel >> (8 * c)) & 0xFF;
      out[3 * i + 2 - c] = std::uint8_t(overWhite<std::uint8_t>(colour, alpha, Alpha::Associated));
    }
  }
}

}  // namespace gradbin::tiff
