#pragma once

// For the TIFF and WebP tests: a scratch folder, other programs that make
// pictures (Debian's Python with PIL, libtiff's tools, cwebp), a test
// pattern both sides can compute, and a pixel-by-pixel comparison.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bmp_test_files.h"
#include "platform/bitmap.h"

namespace gradbin::test {

class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/gradbin-formats-XXXXXX";
    if (::mkdtemp(pattern)) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Runs a shell command; true when it succeeded.
inline bool runCommand(const std::string& command) { return std::system(command.c_str()) == 0; }

// Runs Python code with Debian's interpreter (which has PIL), `folder` as
// its working directory.
inline bool runPython(const ScratchFolder& folder, const std::string& code) {
  const std::string script = folder / "make.py";
  std::ofstream(script) << "from PIL import Image\n" << code;
  return runCommand("cd '" + (folder / "") + "' && /usr/bin/python3 make.py");
}

inline void writeFileBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The test pattern, as a Python expression of x and y and in C++.
constexpr const char* kPatternPython = "(x * 13 % 256, y * 19 % 256, (x * y + 7) % 256)";
constexpr PackedColor patternColour(int x, int y) {
  return packColor(x * 13 % 256, y * 19 % 256, (x * y + 7) % 256);
}

// Python that makes `image`, a w x h RGB picture of the pattern.
inline std::string pythonPattern(int width, int height) {
  return "image = Image.new('RGB', (" + std::to_string(width) + ", " + std::to_string(height) +
         "))\n"
         "image.putdata([" +
         kPatternPython + " for y in range(image.height) for x in range(image.width)])\n";
}

inline Bitmap patternBitmap(int width, int height, PixelFormat format = PixelFormat::Rgb24) {
  Bitmap bitmap(width, height, format);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) bitmap.setPixel(x, y, patternColour(x, y));
  }
  return bitmap;
}

// The first pixel where two pictures differ, or success.
inline ::testing::AssertionResult samePixels(const Bitmap& actual, const Bitmap& expected) {
  if (actual.width() != expected.width() || actual.height() != expected.height()) {
    return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height()
                                         << ", expected " << expected.width() << "x" << expected.height();
  }
  for (int y = 0; y < actual.height(); ++y) {
    for (int x = 0; x < actual.width(); ++x) {
      if (actual.pixel(x, y) != expected.pixel(x, y)) {
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex
                                             << actual.pixel(x, y) << ", expected " << expected.pixel(x, y);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The largest difference of one channel between two pictures of one size.
inline int largestDifference(const Bitmap& a, const Bitmap& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const PackedColor p = a.pixel(x, y), q = b.pixel(x, y);
      largest = std::max({largest, std::abs(redOf(p) - redOf(q)), std::abs(greenOf(p) - greenOf(q)),
                          std::abs(blueOf(p) - blueOf(q))});
    }
  }
  return largest;
}

}  // namespace gradbin::test
