#include "ops/logical_filter.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "image/rgb24_rows.h"

namespace gradbin {

namespace {

constexpr std::uint8_t kWhiteLevel = 0xFF;
constexpr PackedColor kWhite = 0xFFFFFF;
constexpr PackedColor kBlack = 0;

// 1 where the pixel counts as set (red level not 0), 0 elsewhere.
void markSet(const PixelRec* row, int width, std::uint8_t* __restrict set) {
  for (int x = 0; x < width; ++x) set[x] = row[x].R != 0 ? 1 : 0;
}

// For the interior columns: 0xFF where the pixel turns white, 0 where black.
void decideRow(const std::uint8_t* __restrict up, const std::uint8_t* __restrict mid,
               const std::uint8_t* __restrict down, int width, std::uint8_t* __restrict level) {
  for (int x = 1; x < width - 1; ++x) {
    const unsigned white = (up[x - 1] & down[x - 1]) | (up[x] & down[x]) | (up[x + 1] & down[x + 1]) |
                           (mid[x - 1] & mid[x + 1]) | (up[x - 1] & down[x + 1]) | (up[x + 1] & down[x - 1]);
    level[x] = static_cast<std::uint8_t>(0u - white);
  }
}

// Writes the interior columns of row y: grey levels 0 or 0xFF, bytes straight
// into true-colour rows, through setPixel (nearest colour) for the others.
void writeRow(Bitmap& work, int y, const std::uint8_t* __restrict level, int width) {
  switch (work.format()) {
    case PixelFormat::Rgb24: {
      writeGreyToBgr24(work.mutableRow(y), level, 1, width - 1);
      return;
    }
    case PixelFormat::Rgb32: {
      std::uint8_t* __restrict out = work.mutableRow(y);
      for (int x = 1; x < width - 1; ++x) {
        out[4 * x] = level[x];
        out[4 * x + 1] = level[x];
        out[4 * x + 2] = level[x];
        out[4 * x + 3] = 0;
      }
      return;
    }
    default:
      for (int x = 1; x < width - 1; ++x) work.setPixel(x, y, level[x] == kWhiteLevel ? kWhite : kBlack);
      return;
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

// Gives the same result as plainLogical.
void applyLogicalFilter(const PixelGrid& grid, Bitmap& work, const RowDoneFn& rowDone, InteriorRows rows) {
  const int width = grid.width();
  const int height = grid.height();
  const auto done = [&rowDone](int row) {
    if (rowDone) rowDone(row);
  };
  if (width <= 2 || height <= 2) {
    for (int y = 0; y < height; ++y) done(y);
    return;
  }

  // Set-flags of the rows above, at and below the current one, rotated as the
  // pass moves down so that each grid row is scanned once.
  // The room after the last buffer is for the row writer's 16-byte reads.
  std::vector<std::uint8_t> buffers(4 * std::size_t(width) + 16);
  std::uint8_t* up = buffers.data();
  std::uint8_t* mid = up + width;
  std::uint8_t* down = mid + width;
  std::uint8_t* level = down + width;
  const int first = rows.firstIn(height);
  const int last = rows.lastIn(height);
  if (first >= last) return;
  markSet(grid[first - 1], width, up);
  markSet(grid[first], width, mid);

  for (int i = first; i < last; ++i) {
    markSet(grid[i + 1], width, down);
    decideRow(up, mid, down, width, level);
    writeRow(work, i, level, width);
    // Grid rows up to i + 1 are read into set-flags, and row i of the work
    // image is written.
    if (i == first) done(first - 1);
    done(i);
    std::swap(up, mid);
    std::swap(mid, down);
  }
  done(last);
}

}  // namespace gradbin
