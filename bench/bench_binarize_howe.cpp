// The howe method on an A4 page at 300 dpi (2480 x 3508), tuned to the page
// and at one fixed setting, in process; run with OMP_NUM_THREADS=2 for the
// two-thread figures. Lines of strokes with a heading on shaded, noisy paper.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "ops/binarization/binarize_howe.h"
#include "stroke_page.h"

namespace {

constexpr int kWidth = 2480;
constexpr int kHeight = 3508;

const std::vector<std::uint8_t>& page() {
  static const std::vector<std::uint8_t> levels = gradbin::bench::strokePage(kWidth, kHeight, true);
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
