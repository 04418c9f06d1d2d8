#pragma once

#include <QRect>

namespace gradbin::ui {

// Where a window whose frame would cover `frame` goes so that all of it,
// title and scroll bars included, lies inside `available` (the screen less
// its panels): no larger than that area, and moved as little as possible.
QRect keepOnScreen(const QRect& frame, const QRect& available);

}  // namespace gradbin::ui
