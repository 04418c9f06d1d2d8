#include "ui/image_conversion.h"

#include <cstring>

namespace gradbin::ui {

namespace {

QImage::Format screenFormatOf(const Bitmap& bitmap) {
  return bitmap.format() == PixelFormat::Rgb24 ? QImage::Format_BGR888 : QImage::Format_RGB32;
}

// The bitmap's rows are top-down like a QImage's, but padded differently, so
// rows are copied one by one.
void copyRows(const Bitmap& bitmap, QImage& image, std::size_t rowBytes) {
  for (int y = 0; y < bitmap.height(); ++y) std::memcpy(image.scanLine(y), bitmap.row(y), rowBytes);
}

void copyRgb32(const Bitmap& bitmap, QImage& image) {
  copyRows(bitmap, image, std::size_t(bitmap.width()) * 4);
  // The bitmap's fourth byte is unused (zero); Format_RGB32 wants it 0xFF.
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) line[x] |= 0xFF000000u;
  }
}

void copyAnyFormat(const Bitmap& bitmap, QImage& image) {
  for (int y = 0; y < bitmap.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < bitmap.width(); ++x) {
      const PackedColor c = bitmap.pixel(x, y);
      line[x] = qRgb(redOf(c), greenOf(c), blueOf(c));
    }
  }
}

}  // namespace

QImage viewOf(const Bitmap& bitmap) {
  if (bitmap.empty() || bitmap.format() != PixelFormat::Rgb24) return toQImage(bitmap);
  // A QImage over const data reads it in place and copies it only if
  // someone writes to it.
  return QImage(bitmap.row(0), bitmap.width(), bitmap.height(), static_cast<qsizetype>(bitmap.rowStride()),
                QImage::Format_BGR888);
}

void convertInto(const Bitmap& bitmap, QImage& image) {
  if (bitmap.empty()) {
    image = QImage();
    return;
  }
  const QImage::Format format = screenFormatOf(bitmap);
  if (image.size() != QSize(bitmap.width(), bitmap.height()) || image.format() != format) {
    image = QImage(bitmap.width(), bitmap.height(), format);
    if (image.isNull()) return;
  }
  switch (bitmap.format()) {
    case PixelFormat::Rgb24:
      copyRows(bitmap, image, std::size_t(bitmap.width()) * 3);
      return;
    case PixelFormat::Rgb32:
      copyRgb32(bitmap, image);
      return;
    default:
      copyAnyFormat(bitmap, image);
      return;
  }
}

QImage toQImage(const Bitmap& bitmap) {
  QImage image;
  convertInto(bitmap, image);
  return image;
}

}  // namespace gradbin::ui
