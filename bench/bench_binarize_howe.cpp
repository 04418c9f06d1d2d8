// The howe method on an A4 page at 300 dpi (2480 x 3508), tuned to the page
// and at one fixed setting, in process; run with OMP_NUM_THREADS=2 for the
// two-thread figures. Lines of strokes with a heading on shaded, noisy paper.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "ops/binarization/binarize_howe.h"
#include "platform/random.h"

namespace {

constexpr int kWidth = 2480;
constexpr int kHeight = 3508;

const std::vector<std::uint8_t>& page() {
  static const std::vector<std::uint8_t> levels = [] {
    std::vector<std::uint8_t> result(std::size_t(kWidth) * kHeight);
    gradbin::Random random(2026);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const bool heading = y >= 200 && y < 320 && x >= 300 && x < 2100 && (x / 90) % 3 != 2;
        const bool line = y >= 400 && y < 3300 && x >= 200 && x < 2280;
        const bool ink =
            heading ||
            (line && ((y % 40 >= 18 && y % 40 < 22 && (x / 30) % 5 != 0) || (x % 30 < 3 && y % 40 >= 8)));
        const int paper = 150 + (x * 60) / kWidth + int(random.random(16));
        result[std::size_t(y) * kWidth + x] = std::uint8_t(ink ? paper / 3 : paper);
      }
    }
    return result;
  }();
  return levels;
}

void howe(benchmark::State& state, int smoothness, double high) {
  const std::vector<std::uint8_t>& grey = page();
  std::vector<std::uint8_t> result(grey.size());
  for (auto _ : state) {
    gradbin::binarizeHowe(grey.data(), kWidth, kHeight, smoothness, high, result.data());
    benchmark::DoNotOptimize(result.data());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kHeight);
}

BENCHMARK_CAPTURE(howe, tuned, 0, 0.0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK_CAPTURE(howe, fixed, 320, 0.4)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
