#include <algorithm>
#include <cstdint>
#include <vector>

#include "image/plain_order.h"
#include "image/row_blocks.h"
#include "ops/binarize.h"
#include "ops/commands.h"
#include "ops/grey.h"
#include "ops/histogram.h"
#include "ops/invert.h"
#include "ops/noise.h"

namespace gradbin {

namespace {

constexpr int kBytesPer24BitPixel = 3;

// Runs `levelPass` over every grid row, which leaves each record grey and
// gives its level as a byte, stores each row into the work image and copies
// it to the display while it is still in cache: the same result as the whole
// pass followed by TransferGrid(Store), since every row is computed, stored
// and copied on its own. The store takes the levels straight unless the pass
// says one does not fit a byte. Reports whole-image progress once per block
// of rows, at the block's last pixel.
template <typename LevelPass>
void passEveryRowToGreyAndStore(WorkingImage& image, const ProgressFn& progress, LevelPass levelPass) {
  const int width = image.ImageWidth;
  const int height = image.ImageHeight;
  image.WorkImage.markChanged();
  image.DisplayImage.markChanged();
  forEachRowInBlocks(
      0, height,
      [&](int y) {
        // The 24-bit row writer reads up to 16 bytes past the last level.
        thread_local std::vector<std::uint8_t> levels;
        levels.resize(std::size_t(width) + 16);
        if (levelPass(image.PixelGrid[y], width, levels.data())) {
          storeGreyGridRow(image, y, levels.data());
        } else {
          storeGridRows(image, y, y + 1);
        }
        copyImageRows(image, CopyDirection::ToDisplay, y, y + 1);
      },
      [&](int lastRow) {
        if (progress && width > 0) progress(wholeImageProgress(lastRow, width - 1, width, height));
      });
}

void reportWholeImageDone(const WorkingImage& image, const ProgressFn& progress) {
  const int width = image.ImageWidth, height = image.ImageHeight;
  if (progress && width > 0 && height > 0) progress(wholeImageProgress(height - 1, width - 1, width, height));
}

void reportInteriorDone(const WorkingImage& image, const ProgressFn& progress) {
  const int width = image.ImageWidth, height = image.ImageHeight;
  if (progress && width > 2 && height > 2) progress(interiorProgress(height - 2, width - 2, width, height));
}

// The plain order of the grid-in-place pattern: `pass` over the whole grid,
// then the store transfer.
template <typename Pass>
void passThenStore(WorkingImage& image, const ProgressFn& progress, Pass pass) {
  pass(image.PixelGrid);
  TransferGrid(image, GridDirection::Store);
  reportWholeImageDone(image, progress);
}

}  // namespace

void BlackAndWhite(WorkingImage& image, const ProgressFn& progress) {
  if (!image.isOpen()) return;
  if (plainOrder()) return passThenStore(image, progress, plainGrey);
  passEveryRowToGreyAndStore(image, progress, [](PixelRec* row, int width, std::uint8_t* levels) {
    return greyRow(row, width, levels);
  });
}

void Binarize(WorkingImage& image, std::int32_t threshold, const ProgressFn& progress) {
  if (!image.isOpen()) return;
  if (plainOrder()) {
    return passThenStore(image, progress, [threshold](PixelGrid& grid) {
      for (int y = 0; y < grid.height(); ++y) binarizeRow(grid[y], grid.width(), threshold);
    });
  }
  passEveryRowToGreyAndStore(image, progress, [threshold](PixelRec* row, int width, std::uint8_t* levels) {
    binarizeRow(row, width, threshold, levels);
    return true;
  });
}

// Reloads the grid from what the display shows, inverts the interior, stores
// it back and shows it, row by row: each row's copies, load, inversion and
// store touch that row only, so this equals the whole-picture passes one
// after another. A 24-bit work image holds the levels the grid loads as its
// bytes, and every inverted level is again a byte: such a row is inverted in
// its bytes before the grid loads it, which leaves nothing to store.
void Invert(WorkingImage& image, const ProgressFn& progress) {
  if (!image.isOpen()) return;
  const int width = image.ImageWidth;
  const int height = image.ImageHeight;
  if (plainOrder()) {
    CopyImage(image, CopyDirection::ToWork);
    TransferGrid(image, GridDirection::Load);
    for (int y = 1; y < height - 1; ++y) invertSpan(image.PixelGrid[y], 1, width - 1);
    TransferGrid(image, GridDirection::Store);
    reportInteriorDone(image, progress);
    return;
  }
  image.WorkImage.markChanged();
  image.DisplayImage.markChanged();
  const bool hasInterior = width > 2 && height > 2;
  const bool inBytes = image.WorkImage.format() == PixelFormat::Rgb24 && image.WorkImage.width() == width &&
                       image.WorkImage.height() == height;
  forEachRowInBlocks(
      0, height,
      [&](int y) {
        copyImageRows(image, CopyDirection::ToWork, y, y + 1);
        const bool interiorRow = hasInterior && y >= 1 && y <= height - 2;
        if (inBytes) {
          std::uint8_t* row = image.WorkImage.mutableRow(y);
          if (interiorRow) invertBytes(row + kBytesPer24BitPixel, row + kBytesPer24BitPixel * (width - 1));
          loadGridRows(image, y, y + 1);
        } else {
          loadGridRows(image, y, y + 1);
          if (interiorRow) invertSpan(image.PixelGrid[y], 1, width - 1);
          storeGridRows(image, y, y + 1);
        }
        copyImageRows(image, CopyDirection::ToDisplay, y, y + 1);
      },
      [&](int lastRow) {
        const int lastInteriorRow = std::min(lastRow, height - 2);
        if (hasInterior && progress && lastInteriorRow >= 1) {
          progress(interiorProgress(lastInteriorRow, width - 2, width, height));
        }
      });
}

void Noise(WorkingImage& image, Random& random) {
  if (!image.isOpen()) return;
  scatterNoise(image.WorkImage, image.ImageWidth, image.ImageHeight, random);
  CopyImage(image, CopyDirection::ToDisplay);
  TransferGrid(image, GridDirection::Load);
}

HistogramResult RunHistogram(const WorkingImage& image) {
  HistogramResult result;
  const int width = image.isOpen() ? image.ImageWidth : 0;
  const int height = image.isOpen() ? image.ImageHeight : 0;
  result.counts = countRedLevels(image.PixelGrid, width, height);
  result.threshold = entropyMedianThreshold(result.counts, std::int64_t(width) * std::int64_t(height));
  return result;
}

}  // namespace gradbin
