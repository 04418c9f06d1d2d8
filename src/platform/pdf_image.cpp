#include "platform/pdf_image.h"

#include <optional>
#include <span>
#include <string_view>

#include "platform/bilevel.h"
#include "platform/ccitt_g4.h"
#include "platform/error.h"
#include "platform/picture_formats.h"

namespace gradbin {

namespace {

constexpr std::size_t kPngSignatureBytes = 8;
// PNG colour types, as IHDR gives them.
constexpr int kPngGrey = 0;
constexpr int kPngTruecolour = 2;
constexpr int kPngIndexed = 3;

std::uint32_t bigEndian32(const std::uint8_t* bytes) {
  return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
}

[[noreturn]] void failEncode() { throw Error(ErrorKind::CannotEncode, "PDF"); }

// The image of a PNG that writePng made: its IDAT chunks together are one
// zlib stream of PNG-filtered rows, which is what FlateDecode with a PNG
// predictor reads, so the PNG writer's choice of form and filters serves
// both formats.
PdfImage imageOfPng(std::span<const std::uint8_t> png) {
  PdfImage image;
  std::optional<int> colourType;
  std::size_t at = kPngSignatureBytes;
  while (at + 12 <= png.size()) {
    const std::size_t length = bigEndian32(png.data() + at);
    const std::string_view type(reinterpret_cast<const char*>(png.data() + at + 4), 4);
    if (length > png.size() - at - 12) failEncode();
    const std::span<const std::uint8_t> body = png.subspan(at + 8, length);
    if (type == "IHDR" && length >= 13) {
      image.width = int(bigEndian32(body.data()));
      image.height = int(bigEndian32(body.data() + 4));
      image.bitsPerComponent = body[8];
      colourType = body[9];
      if (body[12] != 0) failEncode();  // interlaced rows are no predictor's rows
    } else if (type == "PLTE") {
      image.palette.assign(body.begin(), body.end());
    } else if (type == "IDAT") {
      image.data.insert(image.data.end(), body.begin(), body.end());
    }
    at += length + 12;
  }
  switch (colourType.value_or(-1)) {
    case kPngGrey:
      image.colorSpace = PdfImage::ColorSpace::Gray;
      break;
    case kPngTruecolour:
      image.colorSpace = PdfImage::ColorSpace::Rgb;
      break;
    case kPngIndexed:
      image.colorSpace = PdfImage::ColorSpace::Indexed;
      if (image.palette.size() != 3 * (std::size_t{1} << image.bitsPerComponent)) failEncode();
      break;
    default:
      failEncode();
  }
  if (image.data.empty() || image.bitsPerComponent > 8) failEncode();
  return image;
}

}  // namespace

PdfImage pdfImageOf(const Bitmap& bitmap) {
  if (bitmap.empty()) throw Error(ErrorKind::EmptyPicture);  // a page shows something
  if (const auto* jpeg = bitmap.origin().original(FileOrigin::Format::Jpeg)) {
    PdfImage image;
    image.width = bitmap.width();
    image.height = bitmap.height();
    image.filter = PdfImage::Filter::Dct;
    image.colorSpace = isIndexed(bitmap.format()) ? PdfImage::ColorSpace::Gray : PdfImage::ColorSpace::Rgb;
    image.data = *jpeg;
    return image;
  }
  std::optional<Bitmap> compact = compactForm(bitmap);
  const Bitmap& smallest = compact ? *compact : bitmap;
  if (!isBlackWhiteIndexed1(smallest)) return imageOfPng(writePng(smallest, SaveOptions{}));
  PdfImage image;
  image.width = smallest.width();
  image.height = smallest.height();
  image.filter = PdfImage::Filter::CcittG4;
  image.colorSpace = PdfImage::ColorSpace::Gray;
  image.bitsPerComponent = 1;
  image.data = ccittG4Data(smallest);
  return image;
}

}  // namespace gradbin
