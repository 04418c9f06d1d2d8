#pragma once

#include <cstdint>
#include <string>

#include "image/pixel_grid.h"
#include "platform/bitmap.h"

namespace gradbin {

// The picture in work: its file, its size, the display image (what the user
// sees and Save as writes), the hidden work image that filters draw into, and
// the grid the commands compute on.
struct WorkingImage {
  std::string CurrentFile;  // empty: no picture is open
  int ImageWidth = 0;
  int ImageHeight = 0;
  gradbin::PixelGrid PixelGrid;
  Bitmap WorkImage;
  Bitmap DisplayImage;

  bool isOpen() const noexcept { return !CurrentFile.empty(); }
};

enum class CopyDirection { ToDisplay, ToWork };
enum class GridDirection { Load, Store };

// Copies the picture rectangle between the work and display images.
void CopyImage(WorkingImage& image, CopyDirection direction);

// The row pass of CopyImage, for commands that copy each row while it is
// still in cache: rows [firstRow, lastRow) only, and the file's original
// bytes are left behind (the destination's rows count as changed). Rows may
// be copied from several threads at once after one markChanged() of the
// destination.
void copyImageRows(WorkingImage& image, CopyDirection direction, int firstRow, int lastRow);

// Load: work image -> grid. Store: grid -> work image, then CopyImage(ToDisplay).
// Neither reports progress.
void TransferGrid(WorkingImage& image, GridDirection direction);

// The row passes of TransferGrid, for commands that fuse their own pass with
// the transfer while a row is still in cache. Rows [firstRow, lastRow) only;
// storeGridRows leaves the display image alone (the caller ends with
// CopyImage(ToDisplay)). Running them over every row gives what TransferGrid
// gives.
void loadGridRows(WorkingImage& image, int firstRow, int lastRow);
void storeGridRows(WorkingImage& image, int firstRow, int lastRow);

// storeGridRows for one row whose records are all grey, (v, v, v) with
// v = levels[x] in 0..255: a 24-bit work image takes the levels straight,
// without narrowing the records again. `levels` needs 16 bytes of room after
// the row's last level.
void storeGreyGridRow(WorkingImage& image, int row, const std::uint8_t* levels);

}  // namespace gradbin
