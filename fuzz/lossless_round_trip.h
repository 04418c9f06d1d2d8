#pragma once

// The body of the fuzz targets of lossless formats: arbitrary bytes go to the
// reader; a small picture that decodes is written back and read again, and
// the second reading must show the same pixels.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/error.h"
#include "platform/picture_formats.h"

namespace gradbin::fuzz {

inline bool samePixels(const Bitmap& a, const Bitmap& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) return false;
    }
  }
  return true;
}

// `maxRewrittenPixels`: writing a large picture out teaches nothing a small
// one does not, and slows the search.
template <typename Read, typename Write>
int readAndRewrite(const std::uint8_t* data, std::size_t size, Read read, Write write,
                   long maxRewrittenPixels) {
  Bitmap picture;
  try {
    picture = read(std::span<const std::uint8_t>(data, size));
  } catch (const Error&) {
    return 0;
  }
  if (long(picture.width()) * picture.height() > maxRewrittenPixels) return 0;
  if (!samePixels(picture, read(write(picture, SaveOptions{})))) std::abort();
  return 0;
}

}  // namespace gradbin::fuzz
