// The main window's zoom and its status bar.
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "ui/image_view.h"
#include "ui/main_window.h"
#include "ui/zoom.h"

namespace gradbin::ui {

double TForm1::zoom() const noexcept { return Image1->zoom(); }

void TForm1::setZoom(double zoom, std::optional<QPoint> anchor) {
  const double old = this->zoom();
  if (zoom == old) return;
  QScrollBar* horizontal = ImageScroll->horizontalScrollBar();
  QScrollBar* vertical = ImageScroll->verticalScrollBar();
  const QPoint scroll(horizontal->value(), vertical->value());
  const QPoint at = anchor.value_or(ImageScroll->viewport()->rect().center());
  Image1->setZoom(zoom);
  // The window keeps its size: only the picture's does change.
  if (Picture.isOpen()) Image1->resize(shownSize(QSize(Picture.ImageWidth, Picture.ImageHeight), zoom));
  const QPoint kept = scrollKeeping(scroll, at, old, zoom);
  horizontal->setValue(kept.x());
  vertical->setValue(kept.y());
  refreshStatus();
  refreshReadout();
}

void TForm1::dragPicture(QPoint distance) {
  QScrollBar* horizontal = ImageScroll->horizontalScrollBar();
  QScrollBar* vertical = ImageScroll->verticalScrollBar();
  horizontal->setValue(horizontal->value() - distance.x());
  vertical->setValue(vertical->value() - distance.y());
}

void TForm1::refreshReadout() {
  const QPoint inView = ImageScroll->viewport()->mapFromGlobal(QCursor::pos());
  if (!ImageScroll->viewport()->rect().contains(inView)) {
    showReadout(std::nullopt);
    return;
  }
  const QPoint onPicture = Image1->mapFrom(ImageScroll->viewport(), inView);
  showReadout(pixelAt(onPicture, Image1->image().size(), zoom()));
}

void TForm1::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) Image1->setSpaceHeld(true);
  QMainWindow::keyPressEvent(event);
}

void TForm1::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) Image1->setSpaceHeld(false);
  QMainWindow::keyReleaseEvent(event);
}

void TForm1::ZoomIn1Click() { setZoom(zoomedIn(zoom())); }

void TForm1::ZoomOut1Click() { setZoom(zoomedOut(zoom())); }

void TForm1::ActualSize1Click() { setZoom(kActualSize); }

void TForm1::FitToWindow1Click() {
  if (!Picture.isOpen()) return;
  setZoom(zoomToFit(QSize(Picture.ImageWidth, Picture.ImageHeight), pictureRoom()));
}

void TForm1::showReadout(std::optional<QPoint> pixel) {
  if (!pixel || !Picture.isOpen() || pixel->x() >= Picture.ImageWidth || pixel->y() >= Picture.ImageHeight) {
    ReadoutLabel->clear();
    return;
  }
  // Between commands the grid holds what the display image shows.
  const PackedColor color = Picture.DisplayImage.pixel(pixel->x(), pixel->y());
  ReadoutLabel->setText(QStringLiteral("x %1  y %2   R %3 G %4 B %5")
                            .arg(pixel->x())
                            .arg(pixel->y())
                            .arg(redOf(color))
                            .arg(greenOf(color))
                            .arg(blueOf(color)));
}

void TForm1::refreshStatus() {
  if (Picture.isOpen()) {
    SizeLabel->setText(tr("%1 × %2").arg(Picture.ImageWidth).arg(Picture.ImageHeight));
  } else {
    SizeLabel->clear();
  }
  ZoomLabel->setText(tr("%1 %").arg(zoomPercent(zoom())));
  const bool severalPages = Picture.isOpen() && page_.count > 1;
  PageLabel->setText(severalPages ? tr("Сторінка %1 з %2").arg(page_.index + 1).arg(page_.count) : QString());
  PageLabel->setVisible(severalPages);
  refreshPageItems();
}

void TForm1::refreshPageItems() {
  const bool free = Picture.isOpen() && !isBusy();
  PriorPage1->setEnabled(free && page_.index > 0);
  NextPage1->setEnabled(free && page_.index + 1 < page_.count);
}

}  // namespace gradbin::ui
