#include "ops/median.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <thread>
#include <utility>
#include <vector>

#include "image/row_pipeline.h"
#include "ops/commands.h"
#include "ops/median_rows.h"
#include "platform/parallel.h"

namespace gradbin {

// Each pixel sees the filtered row above and the filtered pixel to its left,
// so rows cannot simply be shared out. Bands of columns can, as a wavefront:
// thread t filters its band of every row in turn, starting row i once thread
// t - 1 has finished row i (the left neighbour), and filtering the band's
// last pixel once thread t + 1 has done the start of row i - 1 (the pixel up
// and to the right). Neighbouring threads then run about a row apart, and
// all they share are the few values at the edges of their bands, read from
// the grid; the rows themselves stay in each thread's own cache.
//
// Each thread keeps copies of its band (and one pixel either side) of the
// rows above, at and below the one it filters, in its own cache. The band's
// last pixel goes straight on the grid, since its upper right neighbour comes
// from the next band.

namespace {

// A band's first pixels, done and published early: the band to the left
// needs the first one to finish its own row below.
constexpr int kLeadPixels = 64;
constexpr int kMinBandPixels = 4 * kLeadPixels;
// The bounds and the byte rows are read 16 bytes at a time.
constexpr int kReadPast = 16;
constexpr int kSpinsBeforeYield = 64;

inline void pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

inline void waitUntilAtLeast(const std::atomic<int>& mark, int wanted) {
  for (int spins = 0; mark.load(std::memory_order_acquire) < wanted; ++spins) {
    if (spins < kSpinsBeforeYield) {
      pause();
    } else {
      std::this_thread::yield();
    }
  }
}

// What one thread publishes, on a cache line of its own: the last row whose
// lead pixels it has filtered, and the last row it has finished.
struct alignas(64) Marks {
  std::atomic<int> leadDone{0};
  std::atomic<int> rowDone{0};
};

constexpr int kChannels = kGridPixelBytes;

// One thread's band of pixels [first, last) and its private rows.
class Band {
 public:
  Band(int first, int last, std::size_t span)
      : first_(first), last_(last), rows_(3 * span), bounds_(2 * span), span_(span) {}

  int first() const { return first_; }
  int last() const { return last_; }

  std::uint8_t* row(int y) { return rows_.data() + std::size_t(y % 3) * span_; }
  std::uint8_t* lower() { return bounds_.data(); }
  std::uint8_t* upper() { return bounds_.data() + span_; }

  // Copies grid pixels [from, to) of row y into the band's copy of row y.
  void take(const PixelGrid& grid, int y, int from, int to) {
    std::memcpy(row(y) + kChannels * from, grid.row(y) + kChannels * from,
                std::size_t(kChannels) * (to - from));
  }

 private:
  const int first_, last_;
  std::vector<std::uint8_t> rows_, bounds_;
  const std::size_t span_;
};

class ColumnBands {
 public:
  ColumnBands(PixelGrid& grid, int threads) : grid_(grid), marks_(std::size_t(threads)) {
    const int interior = grid.width() - 2;
    const std::size_t span = std::size_t(kChannels) * std::size_t(grid.width()) + kVectorReadPast;
    bands_.reserve(std::size_t(threads));
    for (int t = 0; t < threads; ++t) {
      bands_.emplace_back(1 + interior * t / threads, 1 + interior * (t + 1) / threads, span);
      Band& band = bands_.back();
      band.take(grid, 0, band.first() - 1, band.last() + 1);
      band.take(grid, 1, band.first() - 1, band.last() + 1);
    }
  }

  int threads() const { return int(bands_.size()); }
  // The last row every band has finished.
  int rowsDone() const { return marks_.back().rowDone.load(std::memory_order_acquire); }

  // Filters band t of every interior row, telling `rowFiltered` each row
  // once the band is finished.
  template <typename RowFiltered>
  void run(int t, RowFiltered rowFiltered) {
    for (int i = 1; i < grid_.height() - 1; ++i) {
      if (stopped_.load(std::memory_order_relaxed)) {
        // Neighbours waiting on this band go on, and stop at their next row.
        marks_[std::size_t(t)].leadDone.store(grid_.height(), std::memory_order_release);
        marks_[std::size_t(t)].rowDone.store(grid_.height(), std::memory_order_release);
        return;
      }
      filterRow(t, i);
      rowFiltered(i);
    }
  }

  // Every band stops at its next row, leaving the grid part filtered.
  void stop() { stopped_.store(true, std::memory_order_relaxed); }
  bool stopped() const { return stopped_.load(std::memory_order_relaxed); }

 private:
  void filterRow(int t, int i) {
    Band& band = bands_[std::size_t(t)];
    const int first = band.first(), last = band.last();
    // The left neighbour of the band's first pixel, finished by thread t - 1.
    if (t > 0) {
      waitUntilAtLeast(marks_[std::size_t(t - 1)].rowDone, i);
      band.take(grid_, i, first - 1, first);
    }
    // Row i + 1 as it was: the band to the left reaches this row's first
    // pixel only after the lead pixels of this row are published below.
    band.take(grid_, i + 1, first - 1, last + 1);

    const int leadEnd = std::min(first + kLeadPixels, last - 1);
    filterSpan(band, i, first, leadEnd);
    marks_[std::size_t(t)].leadDone.store(i, std::memory_order_release);
    filterSpan(band, i, leadEnd, last - 1);

    // The last pixel: its upper right neighbour is the first pixel of the
    // next band in row i - 1, all else is this band's or the frame's.
    if (t + 1 < threads()) waitUntilAtLeast(marks_[std::size_t(t + 1)].leadDone, i - 1);
    medianBounds(grid_.row(i - 1), grid_.row(i), grid_.row(i + 1), kChannels * (last - 1), kChannels * last,
                 band.lower(), band.upper());
    settleMedianRow(grid_.row(i), band.lower(), band.upper(), last - 1, last);
    // The band's copy of row i serves as the row above next time.
    band.take(grid_, i, last - 1, last);
    marks_[std::size_t(t)].rowDone.store(i, std::memory_order_release);
  }

  // Pixels [from, to) of band's part of row i, whose grid values are then
  // final. Reads the band's copies one pixel either side.
  void filterSpan(Band& band, int i, int from, int to) {
    if (from >= to) return;
    const int begin = kChannels * from, end = kChannels * to;
    std::uint8_t* mid = band.row(i);
    medianBounds(band.row(i - 1), mid, band.row(i + 1), begin, end, band.lower(), band.upper());
    settleMedianRow(mid, band.lower(), band.upper(), from, to);
    std::memcpy(grid_.row(i) + begin, mid + begin, std::size_t(end - begin));
  }

  PixelGrid& grid_;
  std::vector<Band> bands_;
  std::vector<Marks> marks_;
  std::atomic<bool> stopped_{false};
};

}  // namespace

void plainMedian(PixelGrid& grid) {
  for (int i = 1; i < grid.height() - 1; ++i) {
    for (int j = 1; j < grid.width() - 1; ++j) {
      PixelRec v[9];
      for (int k = 0; k < 9; ++k) v[k] = grid[i - 1 + k / 3][j - 1 + k % 3];
      for (int a = 0; a < 8; ++a) {
        for (int b = a + 1; b < 9; ++b) {
          if (v[a].R > v[b].R) std::swap(v[a].R, v[b].R);
          if (v[a].G > v[b].G) std::swap(v[a].G, v[b].G);
          if (v[a].B > v[b].B) std::swap(v[a].B, v[b].B);
        }
      }
      grid[i][j] = v[4];
    }
  }
}

int medianFilterThreads(const PixelGrid& grid) {
  return std::clamp((grid.width() - 2) / kMinBandPixels, 1, threadCount());
}

// Gives the same result as plainMedian.
void applyMedianFilter(PixelGrid& grid, const ProgressFn& progress, const std::function<void(int)>& rowDone) {
  const int width = grid.width();
  const int height = grid.height();
  const auto done = [&rowDone](int row) {
    if (rowDone) rowDone(row);
  };
  if (width <= 2 || height <= 2) {
    for (int y = 0; y < height; ++y) done(y);
    return;
  }

  // The last band finishes each row last: its thread tells `rowDone`. Only
  // the calling thread reports progress, each row once and in order, as soon
  // as it sees the row finished.
  int nextReported = 1;
  const auto reportUpTo = [&](int row) {
    for (; nextReported <= row; ++nextReported) {
      if (progress) progress(interiorProgress(nextReported, width - 2, width, height));
    }
  };
  // A report may throw (a cancelled command). Among threads the calling one
  // keeps what it threw and every band stops; alone it goes straight out.
  std::exception_ptr reportFailure;
  const auto runBand = [&](ColumnBands& bands, int t) {
    const bool last = t == bands.threads() - 1, calling = t == 0;
    bands.run(t, [&](int row) {
      if (last && row == 1) done(0);
      if (last) done(row);
      if (!calling || bands.stopped()) return;
      if (bands.threads() == 1) return reportUpTo(bands.rowsDone());
      try {
        const ReportsMayThrow caught;
        reportUpTo(bands.rowsDone());
      } catch (...) {
        reportFailure = std::current_exception();
        bands.stop();
      }
    });
  };

  const int threads = medianFilterThreads(grid);
  bool filtered = false;
  if (threads > 1) {
    ColumnBands bands(grid, threads);
    // Every band needs a thread of its own, all running at once; with a
    // smaller team nothing runs here and the one-band pass below does it all.
    forEachThread(threads, [&](int thread, int team) {
      if (team != threads) return;
      runBand(bands, thread);
      if (thread == 0) filtered = true;
    });
    if (reportFailure) std::rethrow_exception(reportFailure);
  }
  if (!filtered) {
    ColumnBands band(grid, 1);
    runBand(band, 0);
  }
  reportUpTo(height - 2);
  done(height - 1);
}

// On one thread each row is stored and shown as the pass lets go of it, while
// it is still in cache. With the columns shared among threads a finished row
// lies in several caches, and one transfer of all rows on all threads
// afterwards costs less.
void MedianFilter(WorkingImage& image, const ProgressFn& progress) {
  if (!image.isOpen()) return;
  const int width = image.ImageWidth, height = image.ImageHeight;
  changeWholeGrid(
      image, medianFilterThreads(image.PixelGrid) == 1,
      [&progress](PixelGrid& grid, const auto& rowDone) { applyMedianFilter(grid, progress, rowDone); },
      [&](PixelGrid& grid) {
        plainMedian(grid);
        if (progress && width > 2 && height > 2)
          progress(interiorProgress(height - 2, width - 2, width, height));
      });
}

}  // namespace gradbin
