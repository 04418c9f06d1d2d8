#include "platform/error.h"
#include "platform/picture_formats.h"

namespace gradbin {

// Not built yet: every file of this format is refused.
Bitmap readJpeg(std::span<const std::uint8_t>) { throw Error(ErrorKind::PictureNotValid, "JPEG"); }

std::vector<std::uint8_t> writeJpeg(const Bitmap&, const SaveOptions&) {
  throw Error(ErrorKind::UnknownExtension, "jpeg");
}

}  // namespace gradbin
