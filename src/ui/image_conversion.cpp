#include "ui/image_conversion.h"

#include <cstring>

namespace gradbin::ui {

namespace {

// The bitmap's rows are top-down like a QImage's, but padded differently, so
// rows are copied one by one.
QImage copyRows(const Bitmap& bitmap, QImage::Format format, std::size_t rowBytes) {
  QImage image(bitmap.width(), bitmap.height(), format);
  if (image.isNull()) return image;
  for (int y = 0; y < bitmap.height(); ++y) std::memcpy(image.scanLine(y), bitmap.row(y), rowBytes);
  return image;
}

QImage fromRgb32(const Bitmap& bitmap) {
  QImage image = copyRows(bitmap, QImage::Format_RGB32, std::size_t(bitmap.width()) * 4);
  if (image.isNull()) return image;
  // The bitmap's fourth byte is unused (zero); Format_RGB32 wants it 0xFF.
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) line[x] |= 0xFF000000u;
  }
  return image;
}

QImage fromAnyFormat(const Bitmap& bitmap) {
  QImage image(bitmap.width(), bitmap.height(), QImage::Format_RGB32);
  if (image.isNull()) return image;
  for (int y = 0; y < bitmap.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < bitmap.width(); ++x) {
      const PackedColor c = bitmap.pixel(x, y);
      line[x] = qRgb(redOf(c), greenOf(c), blueOf(c));
    }
  }
  return image;
}

}  // namespace

QImage toQImage(const Bitmap& bitmap) {
  if (bitmap.empty()) return QImage();
  switch (bitmap.format()) {
    case PixelFormat::Rgb24:
      return copyRows(bitmap, QImage::Format_BGR888, std::size_t(bitmap.width()) * 3);
    case PixelFormat::Rgb32:
      return fromRgb32(bitmap);
    default:
      return fromAnyFormat(bitmap);
  }
}

}  // namespace gradbin::ui
