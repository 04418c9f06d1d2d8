#pragma once

// Pictures made at test time by other encoders: a Python script (Debian's
// python3 with python3-pil) writes them into a fresh folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bmp_test_files.h"

namespace gradbin::test {

class ForeignPictures {
 public:
  // Runs `script` with the folder as its only argument.
  explicit ForeignPictures(const std::string& script) {
    char pattern[] = "/tmp/gradbin-foreign-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
    dir_ = pattern;
    std::ofstream(dir_ / "make.py") << script;
    const std::string command = "/usr/bin/python3 " + (dir_ / "make.py").string() + " " + dir_.string();
    ok_ = std::system(command.c_str()) == 0;
  }
  ~ForeignPictures() { std::filesystem::remove_all(dir_); }
  ForeignPictures(const ForeignPictures&) = delete;
  ForeignPictures& operator=(const ForeignPictures&) = delete;

  bool ok() const { return ok_; }
  Bytes file(const std::string& name) const { return readFileBytes(dir_ / name); }

  // A picture the script wrote as "NAME.raw": width and height as 32-bit
  // little-endian numbers, then R, G, B for each pixel, rows top-down.
  struct Raw {
    int width = 0;
    int height = 0;
    Bytes rgb;
    PackedColor at(int x, int y) const {
      const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
      return packColor(rgb[i], rgb[i + 1], rgb[i + 2]);
    }
  };
  Raw raw(const std::string& name) const {
    const Bytes bytes = file(name + ".raw");
    Raw picture;
    if (bytes.size() < 8) return picture;
    picture.width = int(bytes[0] | bytes[1] << 8 | bytes[2] << 16);
    picture.height = int(bytes[4] | bytes[5] << 8 | bytes[6] << 16);
    picture.rgb.assign(bytes.begin() + 8, bytes.end());
    return picture;
  }

 private:
  std::filesystem::path dir_;
  bool ok_ = false;
};

// The Python that writes a picture's .raw reference (see ForeignPictures::raw).
inline const char* kWriteRawPython = R"(
import struct
def write_raw(path, image):
    image = image.convert('RGB')
    with open(path, 'wb') as f:
        f.write(struct.pack('<II', image.width, image.height))
        f.write(image.tobytes())
)";

}  // namespace gradbin::test
