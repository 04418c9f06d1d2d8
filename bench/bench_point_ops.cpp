// The point commands on a 6000 x 4000 true-colour picture, each with its
// transfers, next to their grid passes alone and a memcpy of the grid.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "image/working_image.h"
#include "ops/binarize.h"
#include "ops/commands.h"
#include "ops/grey.h"
#include "ops/invert.h"
#include "ops/noise.h"
#include "platform/random.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

gradbin::WorkingImage& picture() {
  static gradbin::WorkingImage image = [] {
    gradbin::Bitmap bitmap(kWidth, kHeight, gradbin::PixelFormat::Rgb24);
    gradbin::Random random(2026);
    for (int y = 0; y < kHeight; ++y) {
      std::uint8_t* row = bitmap.mutableRow(y);
      for (int x = 0; x < 3 * kWidth; ++x) row[x] = static_cast<std::uint8_t>(random.next());
    }
    gradbin::WorkingImage result;
    result.CurrentFile = "bench.bmp";
    result.ImageWidth = kWidth;
    result.ImageHeight = kHeight;
    result.PixelGrid = gradbin::PixelGrid(kWidth, kHeight);
    result.WorkImage = bitmap;
    result.DisplayImage = std::move(bitmap);
    gradbin::TransferGrid(result, gradbin::GridDirection::Load);
    return result;
  }();
  return image;
}

// Restores the random picture, so that each command sees colour data.
void reload(gradbin::WorkingImage& image) {
  static const gradbin::Bitmap original = picture().DisplayImage;
  image.WorkImage = original;
  image.DisplayImage = original;
  gradbin::TransferGrid(image, gradbin::GridDirection::Load);
}

const gradbin::ProgressFn kCountRows = [](int percent) { benchmark::DoNotOptimize(percent); };

void BM_GridMemcpy(benchmark::State& state) {
  const gradbin::PixelGrid& grid = picture().PixelGrid;
  const std::size_t bytes = grid.rowBytes() * std::size_t(grid.height());
  std::vector<char> copy(bytes);
  for (auto _ : state) {
    std::memcpy(copy.data(), grid.row(0), bytes);
    benchmark::ClobberMemory();
  }
}

void BM_BlackAndWhite(benchmark::State& state) {
  gradbin::WorkingImage& image = picture();
  reload(image);
  for (auto _ : state) gradbin::BlackAndWhite(image, kCountRows);
}

void BM_Binarize(benchmark::State& state) {
  gradbin::WorkingImage& image = picture();
  reload(image);
  for (auto _ : state) gradbin::Binarize(image, 128, kCountRows);
}

void BM_Invert(benchmark::State& state) {
  gradbin::WorkingImage& image = picture();
  reload(image);
  for (auto _ : state) gradbin::Invert(image, kCountRows);
}

void BM_Noise(benchmark::State& state) {
  gradbin::WorkingImage& image = picture();
  reload(image);
  gradbin::Random random(7);
  for (auto _ : state) gradbin::Noise(image, random);
}

// The dots alone, without the copy to the display and the load transfer.
void BM_ScatterNoise(benchmark::State& state) {
  gradbin::WorkingImage& image = picture();
  reload(image);
  gradbin::Random random(7);
  for (auto _ : state) gradbin::scatterNoise(image.WorkImage, kWidth, kHeight, random);
}

void BM_LoadTransfer(benchmark::State& state) {
  gradbin::WorkingImage& image = picture();
  reload(image);
  for (auto _ : state) gradbin::TransferGrid(image, gradbin::GridDirection::Load);
}

template <typename RowPass>
void gridPass(benchmark::State& state, RowPass rowPass) {
  gradbin::WorkingImage& image = picture();
  reload(image);
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) rowPass(image.PixelGrid.row(y));
    benchmark::ClobberMemory();
  }
}

void BM_GreyGridPass(benchmark::State& state) {
  gridPass(state, [](std::uint8_t* row) { gradbin::greyRow(row, kWidth); });
}
void BM_BinarizeGridPass(benchmark::State& state) {
  gridPass(state, [](std::uint8_t* row) { gradbin::binarizeRow(row, kWidth, 128); });
}
void BM_InvertGridPass(benchmark::State& state) {
  gridPass(state, [](std::uint8_t* row) { gradbin::invertPixels(row, 1, kWidth - 1); });
}

}  // namespace

BENCHMARK(BM_GridMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BlackAndWhite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Binarize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Invert)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Noise)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScatterNoise)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadTransfer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GreyGridPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BinarizeGridPass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InvertGridPass)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
