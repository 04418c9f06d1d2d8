// Feeds arbitrary bytes to the BMP reader. A file that decodes is written back
// and read again: the second reading must give the same picture. Run with a
// file or folder of inputs and no options to replay them.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "platform/bmp_codec.h"
#include "platform/error.h"

namespace {

bool samePicture(const gradbin::Bitmap& a, const gradbin::Bitmap& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  if (a.empty()) return true;
  if (a.format() != b.format() || a.masks() != b.masks() || a.rowStride() != b.rowStride()) return false;
  for (int y = 0; y < a.height(); ++y) {
    if (std::memcmp(a.row(y), b.row(y), a.rowStride()) != 0) return false;
  }
  if (!gradbin::isIndexed(a.format())) return true;
  // Tables may differ where an index reaches past them (read as black).
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) return false;
    }
  }
  return true;
}

void checkRoundTrip(const gradbin::Bitmap& picture) {
  const gradbin::Bitmap again = gradbin::readBmp(gradbin::writeBmp(picture));
  if (!samePicture(picture, again)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gradbin::Bitmap picture;
  try {
    picture = gradbin::readBmp(std::span<const std::uint8_t>(data, size));
  } catch (const gradbin::Error&) {
    return 0;
  }
  checkRoundTrip(picture);
  // A few bytes of RLE may stand for a very large picture; writing that out
  // uncompressed teaches nothing a small one does not, and slows the search.
  constexpr long kMaxEditedPixels = 1 << 20;
  if (!picture.origin().originalBytes.empty() &&
      long(picture.width()) * picture.height() <= kMaxEditedPixels) {
    // An RLE picture also written out uncompressed, as after an edit.
    gradbin::Bitmap edited = picture;
    edited.markChanged();
    checkRoundTrip(edited);
  }
  return 0;
}
