#include "platform/error.h"
#include "platform/picture_formats.h"

namespace gradbin {

// Not built yet: every file of this format is refused.
Bitmap readTiff(std::span<const std::uint8_t>) { throw Error(ErrorKind::PictureNotValid, "TIFF"); }

std::vector<std::uint8_t> writeTiff(const Bitmap&, const SaveOptions&) {
  throw Error(ErrorKind::UnknownExtension, "tiff");
}

}  // namespace gradbin
