#pragma once

#include <omp.h>

#include <algorithm>
#include <cstdint>

namespace gradbin {

// The one owner of threads. Every pass that shares work among the cores goes
// through these helpers, so the work is cut by the configured thread count
// (OMP_NUM_THREADS, omp_set_num_threads) and nothing starts threads of its
// own: a batch worker told to use one thread uses one.

// How many threads a pass may use.
inline int threadCount() noexcept { return std::max(1, omp_get_max_threads()); }

// Marks, on the thread that makes it, a stretch of a pass shared among
// threads that catches what its progress reports throw (a cancelled
// command) and then stops every thread of the pass itself.
class ReportsMayThrow {
 public:
  ReportsMayThrow() noexcept : outer_(active_) { active_ = true; }
  ~ReportsMayThrow() { active_ = outer_; }
  ReportsMayThrow(const ReportsMayThrow&) = delete;
  ReportsMayThrow& operator=(const ReportsMayThrow&) = delete;
  static bool active() noexcept { return active_; }

 private:
  static inline thread_local bool active_ = false;
  bool outer_;
};

// Whether the caller runs inside a pass shared among threads, where nothing
// may be thrown (unless the pass said it catches, ReportsMayThrow).
inline bool insideParallelPass() noexcept { return omp_in_parallel() != 0 && !ReportsMayThrow::active(); }

// Cuts [0, count) into at most `bands` contiguous bands (never more than
// there are items, never fewer than one) and runs bandFn(band, first, last)
// for each, side by side, one thread a band. bandFn must not throw: a caller
// whose work can fail records the failure per band and reports it after.
template <typename BandFn>
void forEachBand(std::int64_t count, int bands, BandFn bandFn) {
  if (count <= 0) return;
  const int used = int(std::clamp<std::int64_t>(bands, 1, count));
  if (used == 1) {
    bandFn(0, std::int64_t{0}, count);
    return;
  }
#pragma omp parallel for schedule(static, 1) num_threads(used)
  for (int band = 0; band < used; ++band) {
    bandFn(band, count * band / used, count * (band + 1) / used);
  }
}

// The same with one band a thread.
template <typename BandFn>
void forEachBand(std::int64_t count, BandFn bandFn) {
  forEachBand(count, threadCount(), bandFn);
}

// Runs teamFn(thread, teamSize) once on each thread of a team of at most
// `threads`, all at the same time, for passes whose threads work side by
// side (a band that waits on its neighbour) or keep state of their own. The
// runtime may give fewer threads than asked: teamFn learns how many it got.
// teamFn must not throw.
template <typename TeamFn>
void forEachThread(int threads, TeamFn teamFn) {
  if (threads <= 1) {
    teamFn(0, 1);
    return;
  }
#pragma omp parallel num_threads(threads)
  teamFn(omp_get_thread_num(), omp_get_num_threads());
}

// Runs itemFn(item, state) for every item in [0, count), the items handed out
// one at a time to whichever thread is free, for items of uneven cost. Each
// thread makes its state once with makeState() (buffers, a codec's context).
// Neither may throw.
template <typename MakeState, typename ItemFn>
void forEachItem(std::int64_t count, MakeState makeState, ItemFn itemFn) {
  if (count <= 0) return;
#pragma omp parallel num_threads(int(std::min<std::int64_t>(threadCount(), count)))
  {
    auto state = makeState();
#pragma omp for schedule(dynamic)
    for (std::int64_t item = 0; item < count; ++item) itemFn(item, state);
  }
}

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
