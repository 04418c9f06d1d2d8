#include "platform/canvas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace gradbin {

namespace {

Rect clipped(const Rect& rect, const Bitmap& bitmap) {
  return Rect{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, bitmap.width()),
              std::min(rect.bottom, bitmap.height())};
}

}  // namespace

void Canvas::copyRect(const Rect& rect, const Bitmap& source) noexcept {
  const Rect area = clipped(clipped(rect, source), *bitmap_);
  if (area.left >= area.right || area.top >= area.bottom) return;
  bitmap_->markChanged();
  const int bits = bitsPerPixel(source.format());
  // Pixels of fewer than 8 bits share bytes: they copy as bytes only when
  // the rectangle spans whole rows of two bitmaps of one width.
  const bool wholeRows = area.left == 0 && area.right == source.width() && source.width() == bitmap_->width();
  const bool sameLayout = source.format() == bitmap_->format() && (bits >= 8 || wholeRows) &&
                          source.colorTable() == bitmap_->colorTable() && source.masks() == bitmap_->masks();
  if (sameLayout) {
    const std::size_t offset = std::size_t(area.left) * std::size_t(bits) / 8;
    const std::size_t length = (std::size_t(area.right) * std::size_t(bits) + 7) / 8 - offset;
    for (int y = area.top; y < area.bottom; ++y) {
      std::memcpy(bitmap_->mutableRow(y) + offset, source.row(y) + offset, length);
    }
    return;
  }
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) bitmap_->setPixel(x, y, source.pixel(x, y));
  }
}

void Canvas::rectangle(const Rect& rect) noexcept {
  const Rect area = clipped(rect, *bitmap_);
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) bitmap_->setPixel(x, y, brush_);
  }
  if (rect.left >= rect.right || rect.top >= rect.bottom) return;
  for (int x = rect.left; x < rect.right; ++x) {
    bitmap_->setPixel(x, rect.top, pen_);
    bitmap_->setPixel(x, rect.bottom - 1, pen_);
  }
  for (int y = rect.top; y < rect.bottom; ++y) {
    bitmap_->setPixel(rect.left, y, pen_);
    bitmap_->setPixel(rect.right - 1, y, pen_);
  }
}

void Canvas::lineTo(int x, int y) noexcept {
  // Bresenham from the pen position; the end point itself is not drawn.
  int cx = penX_, cy = penY_;
  const int dx = std::abs(x - cx), dy = -std::abs(y - cy);
  const int sx = cx < x ? 1 : -1, sy = cy < y ? 1 : -1;
  int error = dx + dy;
  while (cx != x || cy != y) {
    bitmap_->setPixel(cx, cy, pen_);
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      cx += sx;
    }
    if (twice <= dx) {
      error += dx;
      cy += sy;
    }
  }
  penX_ = x;
  penY_ = y;
}

}  // namespace gradbin
