#pragma once

#include <QImage>
#include <QWidget>

#include "platform/bitmap.h"

namespace gradbin::ui {

// Shows a picture at 1:1 from its top-left corner; the rest of the widget
// keeps the window's background.
class ImageView : public QWidget {
  Q_OBJECT

 public:
  explicit ImageView(QWidget* parent = nullptr);

  const QImage& image() const noexcept { return image_; }
  void setImage(QImage image);
  // Shows `bitmap`: 24-bit pictures straight from their own rows (so call
  // this again whenever the bitmap's buffer is replaced, before anything can
  // paint), others converted into the shown image, reusing its memory.
  void showBitmap(const Bitmap& bitmap);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
};

}  // namespace gradbin::ui
