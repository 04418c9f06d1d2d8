#include "ui/gauge.h"

#include <QPainter>
#include <algorithm>

namespace gradbin::ui {

TCGauge::TCGauge(QWidget* parent) : QWidget(parent) {
  // Everything is painted here; nothing behind needs to show through.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TCGauge::setProgress(int percent) {
  const int clamped = std::clamp(percent, 0, 100);
  if (clamped == progress_) return;
  progress_ = clamped;
  repaint();
}

int TCGauge::barEnd(int percent, int width) noexcept { return percent * (width - 1) / 100; }

void TCGauge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int w = width();
  const int h = height();
  painter.fillRect(rect(), Qt::black);
  if (w < 3 || h < 3) return;

  const QRect field(1, 1, w - 2, h - 2);
  painter.fillRect(field, Qt::white);
  const QRect bar(1, 1, std::max(0, barEnd(progress_, w) - 1), h - 2);
  painter.fillRect(bar, Qt::black);

  // The text is drawn twice, each time clipped to one side of the bar's edge.
  const QString text = QString::number(progress_) + QLatin1Char('%');
  painter.setClipRect(bar);
  painter.setPen(Qt::white);
  painter.drawText(rect(), Qt::AlignCenter, text);
  painter.setClipRect(QRect(bar.right() + 1, 1, field.right() - bar.right(), h - 2));
  painter.setPen(Qt::black);
  painter.drawText(rect(), Qt::AlignCenter, text);
}

}  // namespace gradbin::ui
