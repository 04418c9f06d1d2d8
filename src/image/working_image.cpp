#include "image/working_image.h"

#include <cstring>
#include <vector>

#include "image/rgb24_rows.h"
#include "image/row_blocks.h"
#include "platform/canvas.h"

namespace gradbin {

namespace {

bool sameLayout(const Bitmap& destination, const Bitmap& source, int width, int height) {
  return destination.format() == source.format() && destination.width() == source.width() &&
         destination.height() == source.height() && destination.colorTable() == source.colorTable() &&
         destination.masks() == source.masks() && width == source.width() && height == source.height();
}

// The canvas rectangle copy of rows [firstRow, lastRow): bytes between
// bitmaps of one layout, each pixel through its packed colour otherwise.
void copyRows(Bitmap& destination, const Bitmap& source, int width, int firstRow, int lastRow) {
  Canvas(destination).copyRect(Rect{0, firstRow, width, lastRow}, source);
}

// Copies the whole picture, the file's original bytes with it when the
// layouts agree.
void copyPicture(Bitmap& destination, const Bitmap& source, int width, int height) {
  destination.markChanged();
  if (sameLayout(destination, source, width, height)) {
    forEachRow(0, height, [&](int y) { copyRows(destination, source, width, y, y + 1); });
    destination.origin().originalBytes = source.origin().originalBytes;
    return;
  }
  copyRows(destination, source, width, 0, height);
}

void loadRow(PixelRec* out, const Bitmap& work, int y, int width) {
  const std::uint8_t* in = work.row(y);
  switch (work.format()) {
    case PixelFormat::Rgb24:
      widenBgr24ToRgb(in, width, &out[0].R);
      return;
    case PixelFormat::Rgb32:
      for (int x = 0; x < width; ++x, in += 4) out[x] = PixelRec{in[2], in[1], in[0]};
      return;
    default:
      for (int x = 0; x < width; ++x) {
        const PackedColor c = work.pixel(x, y);
        out[x] = PixelRec{redOf(c), greenOf(c), blueOf(c)};
      }
      return;
  }
}

// R + 256*G + 65536*B in 32-bit arithmetic, without masking or clamping; the
// wrap-around is done in unsigned arithmetic so that it is defined.
inline std::uint32_t packRecord(const PixelRec& p) {
  return std::uint32_t(p.R) + 256u * std::uint32_t(p.G) + 65536u * std::uint32_t(p.B);
}

// Channels between commands are levels 0..255, and then R + 256*G + 65536*B
// is just the three bytes: narrow the row in one vectorised pass and lay the
// bytes out as B, G, R. Returns false, having written nothing, when a channel
// is outside 0..255 and the full packed sum is needed.
bool storeLevelsRow(std::uint8_t* out, const PixelRec* in, int width) {
  static_assert(sizeof(PixelRec) == 3 * sizeof(std::int32_t), "records are three packed channels");
  thread_local std::vector<std::uint8_t> levels;
  const std::size_t count = 3 * std::size_t(width);
  // The row writer reads up to 16 bytes past the last level.
  levels.resize(count + 16);
  if (!narrowLevels(&in[0].R, int(count), levels.data())) return false;
  writeRgbToBgr24(out, levels.data(), 0, width);
  return true;
}

void storeRow(Bitmap& work, const PixelRec* in, int y, int width) {
  switch (work.format()) {
    case PixelFormat::Rgb24: {
      std::uint8_t* out = work.mutableRow(y);
      if (storeLevelsRow(out, in, width)) return;
      for (int x = 0; x < width; ++x, out += 3) {
        const std::uint32_t c = packRecord(in[x]);
        out[0] = std::uint8_t(c >> 16);
        out[1] = std::uint8_t(c >> 8);
        out[2] = std::uint8_t(c);
      }
      return;
    }
    case PixelFormat::Rgb32: {
      std::uint8_t* out = work.mutableRow(y);
      for (int x = 0; x < width; ++x, out += 4) {
        const std::uint32_t c = packRecord(in[x]);
        out[0] = std::uint8_t(c >> 16);
        out[1] = std::uint8_t(c >> 8);
        out[2] = std::uint8_t(c);
        out[3] = 0;
      }
      return;
    }
    default:
      for (int x = 0; x < width; ++x) work.setPixel(x, y, packRecord(in[x]) & 0xFFFFFF);
      return;
  }
}

}  // namespace

void CopyImage(WorkingImage& image, CopyDirection direction) {
  if (direction == CopyDirection::ToDisplay) {
    copyPicture(image.DisplayImage, image.WorkImage, image.ImageWidth, image.ImageHeight);
  } else {
    copyPicture(image.WorkImage, image.DisplayImage, image.ImageWidth, image.ImageHeight);
  }
}

void copyImageRows(WorkingImage& image, CopyDirection direction, int firstRow, int lastRow) {
  const int width = image.ImageWidth;
  if (direction == CopyDirection::ToDisplay) {
    copyRows(image.DisplayImage, image.WorkImage, width, firstRow, lastRow);
  } else {
    copyRows(image.WorkImage, image.DisplayImage, width, firstRow, lastRow);
  }
}

void TransferGrid(WorkingImage& image, GridDirection direction) {
  if (direction == GridDirection::Load) {
    loadGridRows(image, 0, image.ImageHeight);
    return;
  }
  storeGridRows(image, 0, image.ImageHeight);
  CopyImage(image, CopyDirection::ToDisplay);
}

void loadGridRows(WorkingImage& image, int firstRow, int lastRow) {
  const int width = image.ImageWidth;
  if (lastRow - firstRow == 1) return loadRow(image.PixelGrid[firstRow], image.WorkImage, firstRow, width);
  forEachRow(firstRow, lastRow, [&](int y) { loadRow(image.PixelGrid[y], image.WorkImage, y, width); });
}

void storeGridRows(WorkingImage& image, int firstRow, int lastRow) {
  const int width = image.ImageWidth;
  image.WorkImage.markChanged();
  if (lastRow - firstRow == 1) return storeRow(image.WorkImage, image.PixelGrid[firstRow], firstRow, width);
  forEachRow(firstRow, lastRow, [&](int y) { storeRow(image.WorkImage, image.PixelGrid[y], y, width); });
}

void storeGreyGridRow(WorkingImage& image, int row, const std::uint8_t* levels) {
  Bitmap& work = image.WorkImage;
  work.markChanged();
  if (work.format() == PixelFormat::Rgb24 && work.width() == image.ImageWidth) {
    writeGreyToBgr24(work.mutableRow(row), levels, 0, image.ImageWidth);
    return;
  }
  storeRow(work, image.PixelGrid[row], row, image.ImageWidth);
}

}  // namespace gradbin
