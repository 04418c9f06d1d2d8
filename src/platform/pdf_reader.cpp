#include "platform/error.h"
#include "platform/picture_formats.h"

namespace gradbin {

std::vector<Bitmap> readPdfPages(std::span<const std::uint8_t>, const PageRequest&, std::size_t*) {
  throw Error(ErrorKind::PictureNotValid, "PDF");
}

}  // namespace gradbin
