#include "ops/logical.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "image/row_pipeline.h"
#include "ops/commands.h"

namespace gradbin {

namespace {

constexpr PackedColor kWhite = 0xFFFFFF;
constexpr PackedColor kBlack = 0;

// 1 where the pixel counts as set (red level not 0), 0 elsewhere.
void markSet(const std::uint8_t* __restrict row, int width, std::uint8_t* __restrict set) {
  for (int x = 0; x < width; ++x) set[x] = row[x * kGridPixelBytes + kRedByte] != 0 ? 1 : 0;
}

// For the interior columns: 0xFF where the pixel turns white, 0 where black,
// in all three bytes.
void decideRow(const std::uint8_t* __restrict up, const std::uint8_t* __restrict mid,
               const std::uint8_t* __restrict down, int width, std::uint8_t* __restrict out) {
  for (int x = 1; x < width - 1; ++x) {
    const unsigned white = (up[x - 1] & down[x - 1]) | (up[x] & down[x]) | (up[x + 1] & down[x + 1]) |
                           (mid[x - 1] & mid[x + 1]) | (up[x - 1] & down[x + 1]) | (up[x + 1] & down[x - 1]);
    const auto level = static_cast<std::uint8_t>(0u - white);
    out[3 * x] = level;
    out[3 * x + 1] = level;
    out[3 * x + 2] = level;
  }
}

}  // namespace

void plainLogical(const PixelGrid& grid, Bitmap& work) {
  const auto set = [&grid](int x, int y) { return grid[y][x].R != 0; };
  for (int i = 1; i < grid.height() - 1; ++i) {
    for (int j = 1; j < grid.width() - 1; ++j) {
      const bool nw = set(j - 1, i - 1), n = set(j, i - 1), ne = set(j + 1, i - 1);
      const bool w = set(j - 1, i), e = set(j + 1, i);
      const bool sw = set(j - 1, i + 1), s = set(j, i + 1), se = set(j + 1, i + 1);
      const bool white = (nw && sw) || (n && s) || (ne && se) || (w && e) || (nw && se) || (ne && sw);
      work.setPixel(j, i, white ? kWhite : kBlack);
    }
  }
}

LogicalRows::LogicalRows(const PixelGrid& grid)
    : grid_(grid),
      flags_(3 * std::size_t(grid.width())),
      up_(flags_.data()),
      mid_(up_ + grid.width()),
      down_(mid_ + grid.width()) {}

// Gives the same result as plainLogical, row by row.
void LogicalRows::row(int y, std::uint8_t* out) {
  const int width = grid_.width();
  if (midRow_ == y - 1) {
    // The flags move up a row: only the row below is new.
    std::swap(up_, mid_);
    std::swap(mid_, down_);
  } else {
    markSet(grid_.row(y - 1), width, up_);
    markSet(grid_.row(y), width, mid_);
  }
  markSet(grid_.row(y + 1), width, down_);
  midRow_ = y;
  decideRow(up_, mid_, down_, width, out);
}

void Logical(WorkingImage& image, const ProgressFn& progress) {
  if (!image.isOpen()) return;
  const PixelGrid& grid = image.PixelGrid;
  drawIntoWork(
      image, progress,
      [&grid] { return [rows = LogicalRows(grid)](int y, std::uint8_t* out) mutable { rows.row(y, out); }; },
      plainLogical);
}

}  // namespace gradbin
