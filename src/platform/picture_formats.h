#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bitmap.h"

namespace gradbin {

// The picture file formats we read and write.
enum class PictureFormat { Bmp, Png, Jpeg, Tiff, Webp };

// How a picture is written beyond its format.
struct SaveOptions {
  // JPEG and WebP quality, 1..100. Unset: JPEG at 92, WebP lossless.
  std::optional<int> quality;
  // Write a 1-bit file (BMP, PNG, TIFF); the picture must be all black and
  // white, or the save fails with Error(NotBilevel) before anything is written.
  bool bilevel = false;
};

// What follows the last '.' of the final path component; empty without one.
std::string extensionOf(const std::string& fileName);

// The format an extension names, ignoring case ("bmp", "dib", "png", "jpg",
// "jpeg", "tif", "tiff", "webp"); nothing for any other.
std::optional<PictureFormat> formatForExtension(std::string_view extension);

// The format whose signature starts `bytes`; nothing when none matches.
std::optional<PictureFormat> formatForSignature(std::span<const std::uint8_t> bytes);

// The usual extension of a format, without the dot: "bmp", "png", "jpg", "tif", "webp".
std::string_view defaultExtension(PictureFormat format);

// Decoders of whole files held in memory, and encoders to memory, one pair a
// format (BMP has its own in bmp_codec.h). Decoders check sizes against
// limits.h before allocating pixels and never read outside `file`; they throw
// Error(PictureNotValid, FORMAT-NAME) for damaged data and
// Error(PictureTooLarge) beyond the limits.
Bitmap readPng(std::span<const std::uint8_t> file);
std::vector<std::uint8_t> writePng(const Bitmap& bitmap, const SaveOptions& options);
Bitmap readJpeg(std::span<const std::uint8_t> file);
std::vector<std::uint8_t> writeJpeg(const Bitmap& bitmap, const SaveOptions& options);
Bitmap readTiff(std::span<const std::uint8_t> file);
std::vector<std::uint8_t> writeTiff(const Bitmap& bitmap, const SaveOptions& options);
Bitmap readWebp(std::span<const std::uint8_t> file);
std::vector<std::uint8_t> writeWebp(const Bitmap& bitmap, const SaveOptions& options);

}  // namespace gradbin
