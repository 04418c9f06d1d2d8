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
  Bitmap DisplayImage;  // empty when opened without one (DisplayUse::NotNeeded)

  bool isOpen() const noexcept { return !CurrentFile.empty(); }
};

enum class CopyDirection { ToDisplay, ToWork };
enum class GridDirection { Load, Store };

// Copies the picture rectangle between the work and display images.
void CopyImage(WorkingImage& image, CopyDirection direction);

// Load: work image -> grid. Store: grid -> work image, then CopyImage(ToDisplay).
// Neither reports progress.
void TransferGrid(WorkingImage& image, GridDirection direction);

// The row passes of the transfers, which the row pipeline (row_pipeline.h)
// runs on a row while it is still in cache: rows [firstRow, lastRow) only.
// They forget no file bytes: the caller marks the written image changed
// first, once (Bitmap::markChanged), and may then run rows on several
// threads. storeGridRows leaves the display image alone. Running each over
// every row gives what the transfer gives.
void copyImageRows(WorkingImage& image, CopyDirection direction, int firstRow, int lastRow);
void loadGridRows(WorkingImage& image, int firstRow, int lastRow);
void storeGridRows(WorkingImage& image, int firstRow, int lastRow);

// Stores the pixels [first, last) of row y given in the grid's byte layout
// (kGridPixelBytes a pixel, pixel x at bytes[3x]) into the work image, as
// the store transfer would store them from the grid.
void storeWorkPixels(WorkingImage& image, int y, const std::uint8_t* bytes, int first, int last);

}  // namespace gradbin
