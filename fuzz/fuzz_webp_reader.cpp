// Feeds arbitrary bytes to the WebP reader. A file that decodes is written
// back losslessly and read again: the second reading must show the same
// pixels. Run with a file or folder of inputs and no options to replay them.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/error.h"
#include "platform/picture_formats.h"

namespace {

// Writing a large picture out teaches nothing a small one does not, and
// lossless encoding is slow enough to stall the search.
constexpr long kMaxRewrittenPixels = 1 << 16;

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
    picture = gradbin::readWebp(std::span<const std::uint8_t>(data, size));
  } catch (const gradbin::Error&) {
    return 0;
  }
  if (long(picture.width()) * picture.height() > kMaxRewrittenPixels) return 0;
  const gradbin::Bitmap again = gradbin::readWebp(gradbin::writeWebp(picture, {}));
  if (!samePixels(picture, again)) std::abort();
  return 0;
}
