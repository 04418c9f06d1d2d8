// The three 3x3 filters on a 6000 x 4000 true-colour picture, each command
// with its transfers, next to its pass alone and a memcpy of the grid.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/working_image.h"
#include "ops/commands.h"
#include "ops/logical.h"
#include "ops/mask.h"
#include "ops/median.h"
#include "platform/random.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr gradbin::Mask kDefaultMask = {1, 1, 1, 1, 2, 1, 1, 1, 1};

const gradbin::Bitmap& randomPicture() {
  static const gradbin::Bitmap bitmap = [] {
    gradbin::Bitmap result(kWidth, kHeight, gradbin::PixelFormat::Rgb24);
    gradbin::Random random(2026);
    for (int y = 0; y < kHeight; ++y) {
      std::uint8_t* row = result.mutableRow(y);
      for (int x = 0; x < 3 * kWidth; ++x) row[x] = static_cast<std::uint8_t>(random.next());
    }
    return result;
  }();
  return bitmap;
}

// The random picture, opened afresh for each benchmark.
gradbin::WorkingImage& openedPicture() {
  static gradbin::WorkingImage image;
  image.CurrentFile = "bench.bmp";
  image.ImageWidth = kWidth;
  image.ImageHeight = kHeight;
  if (image.PixelGrid.size() == 0) image.PixelGrid = gradbin::PixelGrid(kWidth, kHeight);
  image.WorkImage = randomPicture();
  image.DisplayImage = randomPicture();
  gradbin::TransferGrid(image, gradbin::GridDirection::Load);
  return image;
}

const gradbin::ProgressFn kCountRows = [](int percent) { benchmark::DoNotOptimize(percent); };

void BM_GridMemcpy(benchmark::State& state) {
  const gradbin::PixelGrid& grid = openedPicture().PixelGrid;
  const std::size_t bytes = grid.rowBytes() * std::size_t(grid.height());
  std::vector<char> copy(bytes);
  for (auto _ : state) {
    std::memcpy(copy.data(), grid.row(0), bytes);
    benchmark::ClobberMemory();
  }
}

// The transfers the commands end with, for reference.
void BM_TransferLoad(benchmark::State& state) {
  gradbin::WorkingImage& image = openedPicture();
  for (auto _ : state) gradbin::TransferGrid(image, gradbin::GridDirection::Load);
}

void BM_TransferStore(benchmark::State& state) {
  gradbin::WorkingImage& image = openedPicture();
  for (auto _ : state) gradbin::TransferGrid(image, gradbin::GridDirection::Store);
}

void BM_CopyToDisplay(benchmark::State& state) {
  gradbin::WorkingImage& image = openedPicture();
  for (auto _ : state) gradbin::CopyImage(image, gradbin::CopyDirection::ToDisplay);
}

void BM_Logical(benchmark::State& state) {
  gradbin::WorkingImage& image = openedPicture();
  for (auto _ : state) gradbin::Logical(image, kCountRows);
}

void BM_LogicalPass(benchmark::State& state) {
  gradbin::WorkingImage& image = openedPicture();
  std::vector<std::uint8_t> out(image.PixelGrid.rowBytes() + gradbin::kVectorReadPast);
  for (auto _ : state) {
    gradbin::LogicalRows rows(image.PixelGrid);
    for (int y = 1; y < kHeight - 1; ++y) rows.row(y, out.data());
  }
}

void BM_Mathematical(benchmark::State& state) {
  gradbin::WorkingImage& image = openedPicture();
  for (auto _ : state) gradbin::Mathematical(image, kDefaultMask, kCountRows);
}

void BM_MathematicalPass(benchmark::State& state) {
  gradbin::WorkingImage& image = openedPicture();
  const gradbin::MaskKernel kernel(kDefaultMask);
  std::vector<std::uint8_t> out(image.PixelGrid.rowBytes() + gradbin::kVectorReadPast);
  for (auto _ : state) {
    for (int y = 1; y < kHeight - 1; ++y) kernel.row(image.PixelGrid, y, out.data());
  }
}

void BM_MedianFilter(benchmark::State& state) {
  gradbin::WorkingImage& image = openedPicture();
  for (auto _ : state) gradbin::MedianFilter(image, kCountRows);
}

void BM_MedianPass(benchmark::State& state) {
  gradbin::WorkingImage& image = openedPicture();
  for (auto _ : state) gradbin::applyMedianFilter(image.PixelGrid, kCountRows);
}

// The machine is shared with builds: the fastest run shows the code's own
// speed best, next to the median.
double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

}  // namespace

BENCHMARK(BM_GridMemcpy)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_TransferLoad)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_TransferStore)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_CopyToDisplay)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_Logical)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_LogicalPass)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_Mathematical)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_MathematicalPass)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_MedianFilter)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);
BENCHMARK(BM_MedianPass)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

BENCHMARK_MAIN();
