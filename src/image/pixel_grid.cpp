#include "image/pixel_grid.h"

#include <new>

#include "platform/error.h"

namespace gradbin {

PixelGrid::PixelGrid(int width, int height) : width_(width), height_(height) {
  const std::size_t count = std::size_t(width) * std::size_t(height);
  if (count == 0) return;
  // Default-initialised on purpose: the load transfer fills every record, and
  // leaving the pages untouched until then saves a pass over a large block.
  cells_.reset(new (std::nothrow) PixelRec[count]);
  if (!cells_) throw Error(ErrorKind::OutOfMemory);
}

}  // namespace gradbin
