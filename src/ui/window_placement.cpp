#include "ui/window_placement.h"

#include <algorithm>

namespace gradbin::ui {

QRect keepOnScreen(const QRect& frame, const QRect& available) {
  const QSize size = frame.size().boundedTo(available.size());
  const int x = std::clamp(frame.x(), available.left(), available.left() + available.width() - size.width());
  const int y = std::clamp(frame.y(), available.top(), available.top() + available.height() - size.height());
  return QRect(QPoint(x, y), size);
}

}  // namespace gradbin::ui
