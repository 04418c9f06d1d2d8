// Every binarization method at its defaults on a 6000 x 4000 page of grey
// levels (strokes on shaded paper with noise), in process; run with
// OMP_NUM_THREADS=2 for the two-thread figures.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ops/binarization/binarize_methods.h"
#include "stroke_page.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

const std::vector<std::uint8_t>& page() {
  static const std::vector<std::uint8_t> levels = gradbin::bench::strokePage(kWidth, kHeight, false);
  return levels;
}

void binarizePage(benchmark::State& state, const gradbin::BinarizeMethodInfo* method) {
  const std::vector<std::uint8_t>& grey = page();
  std::vector<std::uint8_t> result(grey.size());
  const gradbin::BinarizeSettings settings = gradbin::defaultSettings(*method);
  for (auto _ : state) {
    gradbin::binarizeLevels(grey.data(), kWidth, kHeight, settings, result.data());
    benchmark::DoNotOptimize(result.data());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(kWidth) * kHeight);
}

const bool registered = [] {
  for (const auto& method : gradbin::binarizeMethods()) {
    benchmark::RegisterBenchmark(("BinarizeLevels/" + std::string(method.name)).c_str(), binarizePage,
                                 &method)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(1.0);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
