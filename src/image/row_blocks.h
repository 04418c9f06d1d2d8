#pragma once

#include <algorithm>

namespace gradbin {

// About one block per whole percent, so the gauge moves as smoothly as it
// can show; never so many rows that a block is a visible jump, never so few
// that the threads' start and join would matter.
constexpr int kBlocksPerPass = 100;
constexpr int kMaxRowsPerBlock = 64;

// Runs rowPass(y) for every y in [first, last), the rows of each block shared
// among the threads (rows must be independent of each other). After each
// block the calling thread, and only it, is told the block's last row, so
// progress reaches the widgets from the thread that owns them.
template <typename RowPass, typename BlockDone>
void forEachRowInBlocks(int first, int last, RowPass rowPass, BlockDone blockDone) {
  const int rowsPerBlock = std::clamp((last - first) / kBlocksPerPass, 1, kMaxRowsPerBlock);
  for (int blockStart = first; blockStart < last; blockStart += rowsPerBlock) {
    const int blockEnd = std::min(last, blockStart + rowsPerBlock);
#pragma omp parallel for schedule(static)
    for (int y = blockStart; y < blockEnd; ++y) rowPass(y);
    blockDone(blockEnd - 1);
  }
}

// The same without progress: all rows in one parallel loop.
template <typename RowPass>
void forEachRow(int first, int last, RowPass rowPass) {
#pragma omp parallel for schedule(static)
  for (int y = first; y < last; ++y) rowPass(y);
}

}  // namespace gradbin
