#include "ui/image_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <utility>

#include "ui/image_conversion.h"

namespace gradbin::ui {

ImageView::ImageView(QWidget* parent) : QWidget(parent) {}

void ImageView::setImage(QImage image) {
  image_ = std::move(image);
  update();
}

void ImageView::showBitmap(const Bitmap& bitmap) {
  if (bitmap.format() == PixelFormat::Rgb24) {
    image_ = viewOf(bitmap);
  } else {
    convertInto(bitmap, image_);
  }
  update();
}

void ImageView::paintEvent(QPaintEvent* event) {
  if (image_.isNull()) return;
  QPainter painter(this);
  const QRect area = event->rect() & image_.rect();
  painter.drawImage(area.topLeft(), image_, area);
}

}  // namespace gradbin::ui
