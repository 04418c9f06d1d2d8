#pragma once

#include <QPoint>
#include <QSize>
#include <optional>

namespace gradbin::ui {

// How large the picture is shown: 1.0 is one screen pixel per picture pixel.
inline constexpr double kActualSize = 1.0;

// The next step up or down the zoom ladder (1/16 .. 32); a zoom between two
// steps goes to the nearer step in that direction. At the ends it stays.
double zoomedIn(double zoom);
double zoomedOut(double zoom);

// The largest zoom, never above 1:1, at which all of `picture` fits in `room`.
double zoomToFit(QSize picture, QSize room);

// The picture's size on the screen at `zoom`, at least one pixel a side for a
// picture that has any.
QSize shownSize(QSize picture, double zoom);

// The picture pixel under `point` of the shown picture, or nothing outside it.
std::optional<QPoint> pixelAt(QPoint point, QSize picture, double zoom);

// The scroll position after a zoom that keeps the picture point under
// `anchor` (a point of the visible area) where it is.
QPoint scrollKeeping(QPoint scroll, QPoint anchor, double oldZoom, double newZoom);

// The zoom as the status bar shows it: "100 %", "33 %", "1600 %".
int zoomPercent(double zoom);

}  // namespace gradbin::ui
