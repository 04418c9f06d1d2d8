#include "ui/zoom.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace gradbin::ui {

namespace {

constexpr std::array kSteps{1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2,
                            2.0 / 3,  1.0,      1.5,     2.0,     3.0,     4.0,     6.0,
                            8.0,      12.0,     16.0,    24.0,    32.0};
// Two zooms this close count as the same step.
constexpr double kSameStep = 1e-9;

}  // namespace

double zoomedIn(double zoom) {
  for (double step : kSteps) {
    if (step > zoom + kSameStep) return step;
  }
  return kSteps.back();
}

double zoomedOut(double zoom) {
  for (auto step = kSteps.rbegin(); step != kSteps.rend(); ++step) {
    if (*step < zoom - kSameStep) return *step;
  }
  return kSteps.front();
}

double zoomToFit(QSize picture, QSize room) {
  if (picture.isEmpty() || room.isEmpty()) return kActualSize;
  const double fit =
      std::min(double(room.width()) / picture.width(), double(room.height()) / picture.height());
  return std::clamp(fit, kSteps.front(), kActualSize);
}

QSize shownSize(QSize picture, double zoom) {
  if (picture.isEmpty()) return picture;
  return QSize(std::max(1, int(std::lround(picture.width() * zoom))),
               std::max(1, int(std::lround(picture.height() * zoom))));
}

std::optional<QPoint> pixelAt(QPoint point, QSize picture, double zoom) {
  const int x = int(std::floor(point.x() / zoom));
  const int y = int(std::floor(point.y() / zoom));
  if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) return std::nullopt;
  return QPoint(x, y);
}

QPoint scrollKeeping(QPoint scroll, QPoint anchor, double oldZoom, double newZoom) {
  const double scale = newZoom / oldZoom;
  return QPoint(int(std::lround((scroll.x() + anchor.x()) * scale - anchor.x())),
                int(std::lround((scroll.y() + anchor.y()) * scale - anchor.y())));
}

int zoomPercent(double zoom) { return int(std::lround(zoom * 100)); }

}  // namespace gradbin::ui
