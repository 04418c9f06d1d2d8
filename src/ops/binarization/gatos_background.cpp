#include <cstring>
#include <vector>

#include "ops/binarization/gatos_steps.h"
#include "platform/parallel.h"

namespace gradbin::gatos {

namespace {

// Each column of the window holds, in one 64-bit word, the sum of its paper
// pixels' levels (high half) and how many they are (low half); a row's
// prefix sums of such words then give both sums of a window with one
// subtraction. The words wrap, and the halves of a difference come out
// exact while a window's count and sum stay below 2^32: window² · 255 < 2^32.
constexpr int kLargestPackedWindow = 4104;
constexpr int kHalf = 32;

inline std::uint64_t paperWord(std::uint8_t level, std::uint8_t onPaper) {
  return (std::uint64_t(level * onPaper) << kHalf) | onPaper;
}

[[gnu::target_clones("avx2", "default")]] void addRow(const std::uint8_t* __restrict level,
                                                      const std::uint8_t* __restrict onPaper, int width,
                                                      std::uint64_t* __restrict columns) {
  for (int x = 0; x < width; ++x) columns[x] += paperWord(level[x], onPaper[x]);
}

[[gnu::target_clones("avx2", "default")]] void removeRow(const std::uint8_t* __restrict level,
                                                         const std::uint8_t* __restrict onPaper, int width,
                                                         std::uint64_t* __restrict columns) {
  for (int x = 0; x < width; ++x) columns[x] -= paperWord(level[x], onPaper[x]);
}

// The sum of the levels over a row's paper (at most 65535 · 255, so 32 bits).
[[gnu::target_clones("avx2", "default")]] std::int32_t paperLevelSum(const std::uint8_t* __restrict level,
                                                                     const std::uint8_t* __restrict onPaper,
                                                                     int width) {
  std::int32_t sum = 0;
  for (int x = 0; x < width; ++x) sum += level[x] * onPaper[x];
  return sum;
}

struct WholeTotals {
  std::int64_t inkDistance = 0, inkCount = 0, paperSum = 0, paperCount = 0;
};

// One band of rows [first, last), sliding the window's columns down.
class BandBackground {
 public:
  BandBackground(const std::uint8_t* filtered, const std::uint8_t* paper, int width, int height, int window)
      : filtered_(filtered),
        paper_(paper),
        width_(width),
        height_(height),
        window_(window),
        before_(window / 2),
        after_(window - 1 - window / 2),
        columns_(std::size_t(width), 0),
        prefix_(std::size_t(width) + std::size_t(window), 0) {}

  WholeTotals run(int first, int last, std::uint8_t* background) {
    WholeTotals totals;
    for (int dy = -before_; dy <= after_; ++dy) change(mirrorIndex(first + dy, height_), true);
    for (int y = first; y < last; ++y) {
      if (y > first) {
        change(mirrorIndex(y - 1 - before_, height_), false);
        change(mirrorIndex(y + after_, height_), true);
      }
      row(y, background + std::size_t(y) * width_, totals);
    }
    return totals;
  }

 private:
  void change(int y, bool add) {
    const std::size_t start = std::size_t(y) * width_;
    (add ? addRow : removeRow)(filtered_ + start, paper_ + start, width_, columns_.data());
  }

  // Row y's background: the level on paper; under ink, the rounded mean of
  // the window's paper, or the level where the window holds no paper.
  void row(int y, std::uint8_t* background, WholeTotals& totals) {
    const std::size_t start = std::size_t(y) * width_;
    const std::uint8_t* level = filtered_ + start;
    const std::uint8_t* onPaper = paper_ + start;
    const auto* firstInk = static_cast<const std::uint8_t*>(std::memchr(onPaper, 0, std::size_t(width_)));
    std::memcpy(background, level, std::size_t(width_));
    const std::int32_t paperSum = paperLevelSum(level, onPaper, width_);
    totals.paperSum += paperSum;
    if (!firstInk) {
      totals.paperCount += width_;
      return;
    }
    // Prefix sums only over the columns the ink's windows reach: window x
    // spans prefix positions x .. x + window.
    int inkFrom = int(firstInk - onPaper), inkTo = width_ - 1;
    while (onPaper[inkTo]) --inkTo;
    fillPrefix(inkFrom, inkTo + window_);
    std::int64_t inkCount = 0, inkDistance = 0;
    for (int x = inkFrom; x <= inkTo; ++x) {
      if (onPaper[x]) continue;
      const std::uint64_t word = prefix_[std::size_t(x + window_)] - prefix_[std::size_t(x)];
      const std::uint32_t count = std::uint32_t(word);
      const std::int32_t own = level[x];
      const std::int32_t b = count > 0 ? roundedMean(double(word >> kHalf), double(count)) : own;
      background[x] = std::uint8_t(b);
      inkDistance += b - own;
      ++inkCount;
    }
    totals.inkCount += inkCount;
    totals.inkDistance += inkDistance;
    totals.paperCount += width_ - inkCount;
  }

  // prefix_[i] for i in from..to: the columns of extended positions from
  // `from` on (position p is column p - before, mirrored) added up; only
  // differences are used, so the start is 0.
  void fillPrefix(int from, int to) {
    std::uint64_t running = 0;
    std::uint64_t* prefix = prefix_.data();
    const std::uint64_t* columns = columns_.data();
    prefix[from] = 0;
    // Positions whose column lies inside the row need no mirroring.
    const int insideFrom = std::max(from, before_), insideTo = std::min(to, width_ + before_);
    int p = from;
    for (; p < std::min(to, insideFrom); ++p)
      prefix[p + 1] = running += columns[mirrorIndex(p - before_, width_)];
    for (; p < insideTo; ++p) prefix[p + 1] = running += columns[p - before_];
    for (; p < to; ++p) prefix[p + 1] = running += columns[mirrorIndex(p - before_, width_)];
  }

  const std::uint8_t* filtered_;
  const std::uint8_t* paper_;
  int width_, height_, window_, before_, after_;
  std::vector<std::uint64_t> columns_, prefix_;
};

// Any window: the shared window sums, one row at a time.
WholeTotals estimateWithWindowSums(const std::uint8_t* filtered, const std::uint8_t* paper, int width,
                                   int height, int window, std::uint8_t* background) {
  std::vector<WholeTotals> rows(static_cast<std::size_t>(height));
  forEachMaskedWindowSumRow(filtered, paper, width, height, window, [&](const WindowRow& row) {
    const std::size_t start = std::size_t(row.y) * width;
    WholeTotals& totals = rows[std::size_t(row.y)];
    for (int x = 0; x < width; ++x) {
      const std::int32_t own = filtered[start + x];
      if (paper[start + x]) {
        background[start + x] = std::uint8_t(own);
        totals.paperSum += own;
        ++totals.paperCount;
      } else {
        const std::int32_t b = row.counts[x] > 0 ? roundedMean(row.sums[x], row.counts[x]) : own;
        background[start + x] = std::uint8_t(b);
        totals.inkDistance += b - own;
        ++totals.inkCount;
      }
    }
  });
  WholeTotals sum;
  for (const WholeTotals& row : rows) {
    sum.inkDistance += row.inkDistance;
    sum.inkCount += row.inkCount;
    sum.paperSum += row.paperSum;
    sum.paperCount += row.paperCount;
  }
  return sum;
}

}  // namespace

BackgroundTotals estimateBackground(const std::uint8_t* filtered, const std::uint8_t* paper, int width,
                                    int height, int window, std::uint8_t* background) {
  WholeTotals whole;
  if (window <= kLargestPackedWindow) {
    std::vector<WholeTotals> bands(static_cast<std::size_t>(threadCount()));
    forEachBand(height, int(bands.size()), [&](int band, std::int64_t first, std::int64_t last) {
      BandBackground pass(filtered, paper, width, height, window);
      bands[std::size_t(band)] = pass.run(int(first), int(last), background);
    });
    for (const WholeTotals& band : bands) {
      whole.inkDistance += band.inkDistance;
      whole.inkCount += band.inkCount;
      whole.paperSum += band.paperSum;
      whole.paperCount += band.paperCount;
    }
  } else {
    whole = estimateWithWindowSums(filtered, paper, width, height, window, background);
  }
  return {double(whole.inkDistance), double(whole.inkCount), double(whole.paperSum),
          double(whole.paperCount)};
}

}  // namespace gradbin::gatos
