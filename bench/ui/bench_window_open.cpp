// File -> Open of a 6000 x 4000 true-colour picture: loading it into the
// picture in work and converting the display image for the screen, then the
// same through the main window (layout and view included).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "image/file_commands.h"
#include "platform/picture_file.h"
#include "platform/random.h"
#include "ui/image_conversion.h"
#include "ui/main_window.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Written once per run into the temporary folder and removed at exit.
const std::string& pictureFile() {
  static const std::string name = [] {
    gradbin::Bitmap picture(kWidth, kHeight, gradbin::PixelFormat::Rgb24);
    gradbin::Random random(2026);
    for (int y = 0; y < kHeight; ++y) {
      std::uint8_t* row = picture.mutableRow(y);
      for (int x = 0; x < 3 * kWidth; ++x) row[x] = static_cast<std::uint8_t>(random.next());
    }
    const auto path = std::filesystem::temp_directory_path() /
                      ("gradbin_bench_open_" + std::to_string(::getpid()) + ".bmp");
    gradbin::savePicture(picture, path.string());
    return path.string();
  }();
  return name;
}

void BM_OpenAndConvert(benchmark::State& state) {
  const std::string& fileName = pictureFile();
  for (auto _ : state) {
    gradbin::WorkingImage image;
    gradbin::openPicture(image, fileName);
    QImage shown = gradbin::ui::toQImage(image.DisplayImage);
    benchmark::DoNotOptimize(shown.constBits());
  }
}

void BM_ConvertOnly(benchmark::State& state) {
  gradbin::WorkingImage image;
  gradbin::openPicture(image, pictureFile());
  for (auto _ : state) {
    QImage shown = gradbin::ui::toQImage(image.DisplayImage);
    benchmark::DoNotOptimize(shown.constBits());
  }
}

// What every command pays to show its result: the image on screen is reused.
void BM_ConvertIntoShownImage(benchmark::State& state) {
  gradbin::WorkingImage image;
  gradbin::openPicture(image, pictureFile());
  QImage shown = gradbin::ui::toQImage(image.DisplayImage);
  for (auto _ : state) {
    gradbin::ui::convertInto(image.DisplayImage, shown);
    benchmark::DoNotOptimize(shown.constBits());
  }
}

void BM_WindowOpenFile(benchmark::State& state) {
  const std::string& fileName = pictureFile();
  gradbin::ui::TForm1 window;
  for (auto _ : state) window.openFile(fileName);
}

BENCHMARK(BM_OpenAndConvert)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_ConvertOnly)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_ConvertIntoShownImage)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_WindowOpenFile)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv) {
  // The window needs a platform plugin even where no display is attached.
  if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove(pictureFile(), ignored);
  return 0;
}
