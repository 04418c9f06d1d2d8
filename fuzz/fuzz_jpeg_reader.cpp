// Feeds arbitrary bytes to the JPEG reader. A small picture that decodes is
// written back and read again, which must give a picture of the same size and
// kind. Run with a file or folder of inputs and no options to replay them.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/error.h"
#include "platform/picture_formats.h"

namespace {

// Larger pictures teach the writer nothing new and slow the search.
constexpr long kMaxRoundTripPixels = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gradbin::Bitmap picture;
  try {
    picture = gradbin::readJpeg(std::span<const std::uint8_t>(data, size));
  } catch (const gradbin::Error&) {
    return 0;
  }
  if (long(picture.width()) * picture.height() > kMaxRoundTripPixels) return 0;
  const gradbin::Bitmap again = gradbin::readJpeg(gradbin::writeJpeg(picture, {}));
  if (again.width() != picture.width() || again.height() != picture.height() ||
      again.format() != picture.format()) {
    std::abort();
  }
  return 0;
}
