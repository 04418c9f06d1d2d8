// In-process timings of gradbin's commands next to OpenCV's nearest
// equivalents and a memcpy of the grid, on one loaded picture.
//
//   compare_in_process --make W H OUT.bmp        writes a test picture
//   compare_in_process THREADS PICTURE.bmp       prints one line per step:
//       STEP THREADS GRADBIN_MS OPENCV_MS MEMCPY_MS   (medians; "-" for none)
//
// gradbin's own thread count comes from OMP_NUM_THREADS, set by the caller.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "image/file_commands.h"
#include "ops/commands.h"
#include "platform/picture_file.h"
#include "platform/random.h"

namespace {

constexpr int kRepetitions = 7;

double medianMs(const std::function<void()>& work) {
  std::vector<double> times;
  work();  // warm caches and first-touch pages
  for (int k = 0; k < kRepetitions; ++k) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

int makePicture(int width, int height, const char* out) {
  gradbin::Bitmap picture(width, height, gradbin::PixelFormat::Rgb24);
  gradbin::Random random(2026);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = picture.mutableRow(y);
    for (int x = 0; x < width; ++x) {
      // A smooth photograph-like gradient with grain, so filters see real data.
      const int grain = random.random(32) - 16;
      row[3 * x] = std::uint8_t(std::clamp((x * 255) / width + grain, 0, 255));
      row[3 * x + 1] = std::uint8_t(std::clamp((y * 255) / height + grain, 0, 255));
      row[3 * x + 2] = std::uint8_t(std::clamp(((x + y) * 127) / (width + height) + 64 + grain, 0, 255));
    }
  }
  gradbin::savePicture(picture, out);
  return 0;
}

void printRow(const char* step, int threads, double ours, double theirs, double copy) {
  auto cell = [](double v) { return v < 0 ? std::string("-") : std::to_string(v); };
  std::printf("%s %d %s %s %s\n", step, threads, cell(ours).c_str(), cell(theirs).c_str(),
              cell(copy).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--make") == 0)
    return makePicture(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
  if (argc != 3) {
    std::fprintf(stderr, "usage: compare_in_process THREADS PICTURE.bmp | --make W H OUT.bmp\n");
    return 2;
  }
  const int threads = std::atoi(argv[1]);
  const std::string file = argv[2];
  cv::setNumThreads(threads);

  gradbin::WorkingImage image;
  const double open = medianMs([&] { gradbin::openPicture(image, file); });
  const cv::Mat in = cv::imread(file, cv::IMREAD_COLOR);
  cv::Mat out(in.size(), in.type()), red;
  cv::extractChannel(in, red, 2);

  const std::size_t gridBytes = image.PixelGrid.rowBytes() * std::size_t(image.PixelGrid.height());
  std::vector<char> gridCopy(gridBytes);
  const double memcpyMs = medianMs([&] { std::memcpy(gridCopy.data(), image.PixelGrid.row(0), gridBytes); });

  const gradbin::ProgressFn none;
  const gradbin::Mask mask = {1, 1, 1, 1, 2, 1, 1, 1, 1};
  const cv::Matx33f kernel = cv::Matx33f(1, 1, 1, 1, 2, 1, 1, 1, 1) * 0.1f;
  const cv::Matx13f weights(0.114f, 0.567f, 0.299f);
  gradbin::Random random(1);

  printRow("open", threads, open, medianMs([&] { cv::imread(file, cv::IMREAD_COLOR); }), memcpyMs);
  printRow("grey", threads, medianMs([&] { gradbin::BlackAndWhite(image, none); }),
           medianMs([&] { cv::transform(in, out, weights); }), memcpyMs);
  printRow("binarize", threads, medianMs([&] { gradbin::Binarize(image, 128, none); }),
           medianMs([&] { cv::threshold(red, out, 128, 255, cv::THRESH_BINARY); }), memcpyMs);
  gradbin::openPicture(image, file);
  printRow("invert", threads, medianMs([&] { gradbin::Invert(image, none); }),
           medianMs([&] { cv::bitwise_not(in, out); }), memcpyMs);
  printRow("noise", threads, medianMs([&] { gradbin::Noise(image, random); }), -1, memcpyMs);
  printRow("logical", threads, medianMs([&] { gradbin::Logical(image, none); }),
           medianMs([&] { cv::morphologyEx(in, out, cv::MORPH_CLOSE, cv::Mat::ones(3, 3, CV_8U)); }),
           memcpyMs);
  gradbin::openPicture(image, file);
  printRow("mask", threads, medianMs([&] { gradbin::Mathematical(image, mask, none); }),
           medianMs([&] { cv::filter2D(in, out, -1, kernel); }), memcpyMs);
  gradbin::openPicture(image, file);
  printRow("median", threads, medianMs([&] { gradbin::MedianFilter(image, none); }),
           medianMs([&] { cv::medianBlur(in, out, 3); }), memcpyMs);
  const int size = 256;
  const float range[] = {0, 256};
  const float* ranges[] = {range};
  cv::Mat hist;
  printRow("histogram", threads, medianMs([&] { gradbin::RunHistogram(image); }),
           medianMs([&] { cv::calcHist(&red, 1, nullptr, cv::Mat(), hist, 1, &size, ranges); }), memcpyMs);
  return 0;
}
