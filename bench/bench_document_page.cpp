// The `document` method on an A4 page at 300 dpi (2480 x 3508), in process:
// a contest page (../shared/documents beside the repository, where it is) or
// else the real page the tests keep, tiled mirrored to that size, on the
// standard luma as the methods see it. Run with OMP_NUM_THREADS=2 for the
// two-thread figure; the processor time of all threads is in the "CPU"
// column.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "image/working_image.h"
#include "ops/binarization/binarize_grid.h"
#include "ops/binarization/binarize_methods.h"
#include "ops/binarization/window_sums.h"
#include "platform/picture_file.h"

namespace {

constexpr int kA4Width = 2480;
constexpr int kA4Height = 3508;

std::filesystem::path pageFile() {
  const std::filesystem::path repository = GRADBIN_SOURCE_DIR;
  const std::filesystem::path contestPage =
      repository.parent_path() / "shared" / "documents" / "dibco2009" / "P01.webp";
  if (std::filesystem::exists(contestPage)) return contestPage;
  return repository / "tests" / "data" / "binarization" / "page.png";
}

const std::vector<std::uint8_t>& a4Page() {
  static const std::vector<std::uint8_t> levels = [] {
    gradbin::WorkingImage image;
    gradbin::Bitmap bitmap = gradbin::loadPicture(pageFile().string());
    image.ImageWidth = bitmap.width();
    image.ImageHeight = bitmap.height();
    image.PixelGrid = gradbin::PixelGrid(bitmap.width(), bitmap.height());
    image.WorkImage = std::move(bitmap);
    gradbin::TransferGrid(image, gradbin::GridDirection::Load);
    const std::vector<std::uint8_t> tile = gradbin::greyPlaneOf(image);
    std::vector<std::uint8_t> result(std::size_t(kA4Width) * kA4Height);
    for (int y = 0; y < kA4Height; ++y) {
      const int ty = gradbin::mirrorIndex(y, image.ImageHeight);
      for (int x = 0; x < kA4Width; ++x) {
        result[std::size_t(y) * kA4Width + x] =
            tile[std::size_t(ty) * image.ImageWidth + gradbin::mirrorIndex(x, image.ImageWidth)];
      }
    }
    return result;
  }();
  return levels;
}

void documentOnA4(benchmark::State& state) {
  const std::vector<std::uint8_t>& grey = a4Page();
  std::vector<std::uint8_t> result(grey.size());
  const gradbin::BinarizeSettings settings = gradbin::parseBinarizeSettings("document");
  for (auto _ : state) {
    gradbin::binarizeLevels(grey.data(), kA4Width, kA4Height, settings, result.data());
    benchmark::DoNotOptimize(result.data());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(kA4Width) * kA4Height);
  state.SetLabel(pageFile().filename().string());
}

BENCHMARK(documentOnA4)
    ->Name("BinarizeDocument/A4")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
