#pragma once

#include <QImage>
#include <QWidget>

namespace gradbin::ui {

// Shows a picture at 1:1 from its top-left corner; the rest of the widget
// keeps the window's background.
class ImageView : public QWidget {
  Q_OBJECT

 public:
  explicit ImageView(QWidget* parent = nullptr);

  const QImage& image() const noexcept { return image_; }
  void setImage(QImage image);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
};

}  // namespace gradbin::ui
