// Feeds arbitrary bytes to the PNG reader. A small picture that decodes is
// written back and read again: PNG is lossless, so the pixels must agree. Run
// with a file or folder of inputs and no options to replay them.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/error.h"
#include "platform/picture_formats.h"

namespace {

// Larger pictures teach the writer nothing new and slow the search.
constexpr long kMaxRoundTripPixels = 1 << 16;

bool samePixels(const gradbin::Bitmap& a, const gradbin::Bitmap& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gradbin::Bitmap picture;
  try {
    picture = gradbin::readPng(std::span<const std::uint8_t>(data, size));
  } catch (const gradbin::Error&) {
    return 0;
  }
  if (long(picture.width()) * picture.height() > kMaxRoundTripPixels) return 0;
  const gradbin::Bitmap again = gradbin::readPng(gradbin::writePng(picture, {}));
  if (!samePixels(picture, again)) std::abort();
  return 0;
}
