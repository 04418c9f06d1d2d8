#include "platform/error.h"
#include "platform/picture_formats.h"

namespace gradbin {

// Not built yet: every file of this format is refused.
Bitmap readWebp(std::span<const std::uint8_t>) { throw Error(ErrorKind::PictureNotValid, "WEBP"); }

std::vector<std::uint8_t> writeWebp(const Bitmap&, const SaveOptions&) {
  throw Error(ErrorKind::UnknownExtension, "webp");
}

}  // namespace gradbin
