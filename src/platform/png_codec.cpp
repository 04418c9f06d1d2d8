#include "platform/error.h"
#include "platform/picture_formats.h"

namespace gradbin {

// Not built yet: every file of this format is refused.
Bitmap readPng(std::span<const std::uint8_t>) { throw Error(ErrorKind::PictureNotValid, "PNG"); }

std::vector<std::uint8_t> writePng(const Bitmap&, const SaveOptions&) {
  throw Error(ErrorKind::UnknownExtension, "png");
}

}  // namespace gradbin
