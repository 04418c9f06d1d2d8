#pragma once

#include <QWidget>

namespace gradbin::ui {

// A horizontal progress bar with its percentage centred on it: a black frame
// around a white field, the bar black, the text white over the bar and black
// elsewhere. It repaints at once when the whole-number percentage changes, so
// it moves while a command runs and the event loop does not.
class TCGauge : public QWidget {
  Q_OBJECT

 public:
  explicit TCGauge(QWidget* parent = nullptr);

  int progress() const noexcept { return progress_; }
  // Values outside 0..100 are shown as 0 or 100.
  void setProgress(int percent);

  // The bar's right edge (exclusive) for `percent` on a gauge `width` wide.
  static int barEnd(int percent, int width) noexcept;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int progress_ = 100;
};

}  // namespace gradbin::ui
