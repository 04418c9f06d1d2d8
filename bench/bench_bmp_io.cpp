// Reading and writing a 6000 x 4000 24-bit BMP: in memory, and through a file.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "platform/bitmap.h"
#include "platform/bmp_codec.h"
#include "platform/picture_file.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

const gradbin::Bitmap& largePicture() {
  static const gradbin::Bitmap picture = [] {
    gradbin::Bitmap bitmap(kWidth, kHeight, gradbin::PixelFormat::Rgb24);
    for (int y = 0; y < kHeight; ++y) {
      std::uint8_t* row = bitmap.mutableRow(y);
      for (std::size_t i = 0; i < bitmap.rowStride(); ++i) row[i] = std::uint8_t(i * 7 + std::size_t(y));
    }
    return bitmap;
  }();
  return picture;
}

void setBytesProcessed(benchmark::State& state) {
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(largePicture().rowStride()) *
                          kHeight);
}

void BM_ReadBmp(benchmark::State& state) {
  const std::vector<std::uint8_t> file = gradbin::writeBmp(largePicture());
  for (auto _ : state) {
    gradbin::Bitmap bitmap = gradbin::readBmp(file);
    benchmark::DoNotOptimize(bitmap.row(0));
  }
  setBytesProcessed(state);
}

void BM_WriteBmp(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::uint8_t> file = gradbin::writeBmp(largePicture());
    benchmark::DoNotOptimize(file.data());
  }
  setBytesProcessed(state);
}

std::string benchFileName() { return "/tmp/gradbin-bench-" + std::to_string(::getpid()) + ".bmp"; }

void BM_LoadPicture(benchmark::State& state) {
  const std::string name = benchFileName();
  gradbin::savePicture(largePicture(), name);
  for (auto _ : state) {
    gradbin::Bitmap bitmap = gradbin::loadPicture(name);
    benchmark::DoNotOptimize(bitmap.row(0));
  }
  ::unlink(name.c_str());
  setBytesProcessed(state);
}

// Includes the fsync that makes the save durable.
void BM_SavePicture(benchmark::State& state) {
  const std::string name = benchFileName();
  for (auto _ : state) gradbin::savePicture(largePicture(), name);
  ::unlink(name.c_str());
  setBytesProcessed(state);
}

BENCHMARK(BM_ReadBmp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBmp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePicture)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
