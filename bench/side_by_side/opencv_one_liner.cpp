// The whole-process reference: read a picture with OpenCV, do the nearest
// equivalent of one gradbin step, write a picture; PNG, JPEG, TIFF and WebP
// are written at the settings compare.py gives every tool.
#include <cstdio>
#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

namespace {

std::vector<int> saveSettings(const std::string& out) {
  const std::string ext = out.substr(out.find_last_of('.') + 1);
  if (ext == "png") return {cv::IMWRITE_PNG_COMPRESSION, 6};
  // OpenCV 4.6 cannot choose the chroma sampling: it writes 4:2:0, less
  // work than the 4:4:4 the other tools write at this quality.
  if (ext == "jpg") return {cv::IMWRITE_JPEG_QUALITY, 92};
  if (ext == "tif") return {cv::IMWRITE_TIFF_COMPRESSION, 5};  // LZW
  if (ext == "webp") return {cv::IMWRITE_WEBP_QUALITY, 101};   // above 100: lossless
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: opencv_one_liner STEP IN OUT\n");
    return 2;
  }
  const std::string step = argv[1];
  cv::Mat in = cv::imread(argv[2], cv::IMREAD_COLOR);
  if (in.empty()) return 1;
  cv::Mat out;
  if (step == "copy") {
    out = in;
  } else if (step == "grey") {
    const cv::Matx13f weights(0.114f, 0.567f, 0.299f);
    cv::transform(in, out, weights);
  } else if (step == "binarize") {
    cv::Mat red;
    cv::extractChannel(in, red, 2);
    cv::threshold(red, out, 128, 255, cv::THRESH_BINARY);
  } else if (step == "invert") {
    cv::bitwise_not(in, out);
  } else if (step == "noise") {
    out = in;
    cv::RNG rng(1);
    const long dots = long(in.rows) * in.cols / 15;
    for (long k = 0; k < dots; ++k) {
      const int level = rng.uniform(0, 255);
      out.at<cv::Vec3b>(rng.uniform(0, in.rows), rng.uniform(0, in.cols)) = cv::Vec3b(level, level, level);
    }
  } else if (step == "mask") {
    const cv::Matx33f kernel(1, 1, 1, 1, 2, 1, 1, 1, 1);
    cv::filter2D(in, out, -1, kernel * 0.1f);
  } else if (step == "median") {
    cv::medianBlur(in, out, 3);
  } else if (step == "logical") {
    // Nearest stock equivalent of a 3x3 binary rule: a 3x3 closing.
    cv::morphologyEx(in, out, cv::MORPH_CLOSE, cv::Mat::ones(3, 3, CV_8U));
  } else if (step == "histogram") {
    cv::Mat red, hist;
    cv::extractChannel(in, red, 2);
    const int size = 256;
    const float range[] = {0, 256};
    const float* ranges[] = {range};
    cv::calcHist(&red, 1, nullptr, cv::Mat(), hist, 1, &size, ranges);
    return 0;
  } else {
    std::fprintf(stderr, "unknown step %s\n", step.c_str());
    return 2;
  }
  return cv::imwrite(argv[3], out, saveSettings(argv[3])) ? 0 : 1;
}
