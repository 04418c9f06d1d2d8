#include "platform/error.h"
#include "platform/picture_formats.h"

namespace gradbin {

std::vector<std::uint8_t> writePdfPages(std::span<const Bitmap* const>, const SaveOptions&) {
  throw Error(ErrorKind::CannotEncode, "PDF");
}

}  // namespace gradbin
