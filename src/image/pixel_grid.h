#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/large_buffer.h"

namespace gradbin {

// One pixel of the grid. Each channel holds 0..255 between commands.
struct PixelRec {
  std::int32_t R;
  std::int32_t G;
  std::int32_t B;
};

// ImageHeight rows of ImageWidth records, indexed [row][column], row 0 at the
// top, in one contiguous block. The records read 0 until the first load
// transfer fills them.
class PixelGrid {
 public:
  PixelGrid() = default;
  // Throws Error(OutOfMemory) when the block cannot be had.
  PixelGrid(int width, int height);

  int width() const noexcept { return width_; }
  int height() const noexcept { return height_; }
  std::size_t size() const noexcept { return std::size_t(width_) * std::size_t(height_); }

  PixelRec* operator[](int row) noexcept { return data() + std::size_t(row) * std::size_t(width_); }
  const PixelRec* operator[](int row) const noexcept {
    return data() + std::size_t(row) * std::size_t(width_);
  }
  PixelRec* data() noexcept { return reinterpret_cast<PixelRec*>(cells_.data()); }
  const PixelRec* data() const noexcept { return reinterpret_cast<const PixelRec*>(cells_.data()); }

 private:
  int width_ = 0;
  int height_ = 0;
  LargeBuffer cells_;  // records, suitably aligned: blocks come from the allocator or mmap
};

}  // namespace gradbin
