#pragma once


#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <vector>

#include "image/plain_order.h"
#include "image/progress.h"
#include "image/working_image.h"
#include "platform/parallel.h"

namespace gradbin {

// The two command patterns, implemented once. An operation hands in row
// kernels over the grid's bytes (see pixel_grid.h) and its plain reference;
// the pipeline owns the rest: which threads run which rows, the progress
// reports (from the calling thread only, so that they reach the widgets from
// the thread that owns them), forgetting the file bytes of the images it
// changes, the per-format row stores, and running the transfers on each row
// while it is still in cache. Every fused order gives what the plain order
// gives: the whole pass, then the transfers. With plainOrder() set the
// pipeline runs the plain order with the plain reference, on one thread.

enum class ProgressFormula { WholeImage, Interior };

struct GridPass {
  ProgressFormula progress = ProgressFormula::WholeImage;
  // Runs CopyImage(ToWork) and TransferGrid(Load) before the pass.
  bool reloadFirst = false;
};

namespace pipeline_detail {

// The formula's value at the last pixel of row `lastRow`; negative for none.
inline int progressAtRow(ProgressFormula formula, int lastRow, int width, int height) {
  if (formula == ProgressFormula::WholeImage) {
    return width > 0 && lastRow >= 0 ? wholeImageProgress(lastRow, width - 1, width, height) : -1;
  }
  const int row = std::min(lastRow, height - 2);
  return width > 2 && height > 2 && row >= 1 ? interiorProgress(row, width - 2, width, height) : -1;
}

inline void report(const ProgressFn& progress, int percent) {
  if (progress && percent >= 0) progress(percent);
}

inline void beginChange(WorkingImage& image) {
  image.WorkImage.markChanged();
  image.DisplayImage.markChanged();
}

// The copy to the display and the load that end pattern 2, fused row by row.
inline void showAndLoad(WorkingImage& image) {
  forEachRow(0, image.ImageHeight, [&image](int y) {
    copyImageRows(image, CopyDirection::ToDisplay, y, y + 1);
    loadGridRows(image, y, y + 1);
  });
}

}  // namespace pipeline_detail

// Pattern 1, grid in place, for kernels whose rows are independent:
// rowKernel(bytes, y) changes grid row y; plainPass(grid) is the plain
// reference over the whole grid. Reports progress once per block of rows.
template <typename RowKernel, typename PlainPass>
void changeGridRows(WorkingImage& image, const ProgressFn& progress, GridPass pass, RowKernel rowKernel,
                    PlainPass plainPass) {
  const int width = image.ImageWidth, height = image.ImageHeight;
  if (plainOrder()) {
    if (pass.reloadFirst) {
      CopyImage(image, CopyDirection::ToWork);
      TransferGrid(image, GridDirection::Load);
    }
    plainPass(image.PixelGrid);
    TransferGrid(image, GridDirection::Store);
    pipeline_detail::report(progress,
                            pipeline_detail::progressAtRow(pass.progress, height - 1, width, height));
    return;
  }
  pipeline_detail::beginChange(image);
  forEachRowInBlocks(
      0, height,
      [&](int y) {
        if (pass.reloadFirst) {
          copyImageRows(image, CopyDirection::ToWork, y, y + 1);
          loadGridRows(image, y, y + 1);
        }
        rowKernel(image.PixelGrid.row(y), y);
        storeGridRows(image, y, y + 1);
        copyImageRows(image, CopyDirection::ToDisplay, y, y + 1);
      },
      [&](int lastRow) {
        pipeline_detail::report(progress,
                                pipeline_detail::progressAtRow(pass.progress, lastRow, width, height));
      });
}

// Pattern 1 for a pass over the whole grid whose rows depend on each other:
// wholePass(grid, rowDone) tells rowDone(y), possibly from several threads,
// once grid row y holds its final values, each row once; it reports its own
// progress from the calling thread. With `storeEachRow` each row is stored
// and shown as soon as it is told; otherwise all rows are after the pass.
template <typename WholePass, typename PlainPass>
void changeWholeGrid(WorkingImage& image, bool storeEachRow, WholePass wholePass, PlainPass plainPass) {
  if (plainOrder()) {
    plainPass(image.PixelGrid);
    TransferGrid(image, GridDirection::Store);
    return;
  }
  pipeline_detail::beginChange(image);
  if (!storeEachRow) {
    wholePass(image.PixelGrid, [](int) {});
    TransferGrid(image, GridDirection::Store);
    return;
  }
  wholePass(image.PixelGrid, [&image](int y) {
    storeGridRows(image, y, y + 1);
    copyImageRows(image, CopyDirection::ToDisplay, y, y + 1);
  });
}

// Pattern 2, drawing into the work image. The interior is shared among the
// threads as one band of rows each; each thread gets its own row kernel from
// makeRowKernel() and calls it for the rows of its band from top to bottom
// (so a kernel may carry work from one row to the next): rowKernel(y, out)
// computes the interior pixels [1, width - 1) of row y, in the grid's byte
// layout at out[3x], from grid rows y - 1 to y + 1 (the grid is only read);
// the frame keeps its values. plainDraw(grid, work) is the plain reference.
// Then the work image is copied to the display and the grid loaded from it.
// Progress is reported once per interior row, in order.
template <typename MakeRowKernel, typename PlainDraw>
void drawIntoWork(WorkingImage& image, const ProgressFn& progress, MakeRowKernel makeRowKernel,
                  PlainDraw plainDraw) {
  const int width = image.ImageWidth, height = image.ImageHeight;
  const bool hasInterior = width > 2 && height > 2;
  if (plainOrder()) {
    plainDraw(static_cast<const PixelGrid&>(image.PixelGrid), image.WorkImage);
    CopyImage(image, CopyDirection::ToDisplay);
    TransferGrid(image, GridDirection::Load);
    if (hasInterior)
      pipeline_detail::report(progress, interiorProgress(height - 2, width - 2, width, height));
    return;
  }
  pipeline_detail::beginChange(image);
  if (hasInterior) {
    const int interiorRows = height - 2;
    int nextReported = 1;
    const auto reportUpTo = [&](int row) {
      for (; progress && nextReported <= row; ++nextReported) {
        progress(interiorProgress(nextReported, width - 2, width, height));
      }
    };
    const int bands = std::clamp(threadCount(), 1, interiorRows);
    // A report may throw (CommandCancelled), which must not leave the
    // parallel region: the calling thread keeps it and every band stops.
    std::exception_ptr reportFailure;
    std::atomic<bool> stopped{false};
    forEachThread(bands, [&](int band, int teams) {
      const int first = 1 + interiorRows * band / teams, last = 1 + interiorRows * (band + 1) / teams;
      std::vector<std::uint8_t> out(image.PixelGrid.rowBytes() + kVectorReadPast);
      auto rowKernel = makeRowKernel();
      for (int y = first; y < last && !stopped.load(std::memory_order_relaxed); ++y) {
        rowKernel(y, out.data());
        storeWorkPixels(image, y, out.data(), 1, width - 1);
        // All bands move at about the same pace: when the calling thread's
        // band has done k rows, the pass has done about k * teams.
        if (band != 0) continue;
        try {
          const ReportsMayThrow caught;
          reportUpTo(std::min(interiorRows, (y - first + 1) * teams));
        } catch (...) {
          reportFailure = std::current_exception();
          stopped = true;
        }
      }
    });
    if (reportFailure) std::rethrow_exception(reportFailure);
    reportUpTo(height - 2);
  }
  pipeline_detail::showAndLoad(image);
}

// Pattern 2 for a drawing that is not made row by row (noise): draw(work)
// writes into the work image on the calling thread; then the copy to the
// display and the load. It is its own plain definition.
template <typename Draw>
void drawScatteredIntoWork(WorkingImage& image, Draw draw) {
  if (plainOrder()) {
    draw(image.WorkImage);
    CopyImage(image, CopyDirection::ToDisplay);
    TransferGrid(image, GridDirection::Load);
    return;
  }
  pipeline_detail::beginChange(image);
  draw(image.WorkImage);
  pipeline_detail::showAndLoad(image);
}

}  // namespace gradbin
