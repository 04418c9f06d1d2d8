#include "platform/picture_formats.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace gradbin {

std::string extensionOf(const std::string& fileName) {
  const auto slash = fileName.find_last_of('/');
  const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  const auto dot = base.find_last_of('.');
  return dot == std::string::npos ? std::string() : base.substr(dot + 1);
}

std::optional<PictureFormat> formatForExtension(std::string_view extension) {
  std::string lower(extension);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "bmp" || lower == "dib") return PictureFormat::Bmp;
  if (lower == "png") return PictureFormat::Png;
  if (lower == "jpg" || lower == "jpeg") return PictureFormat::Jpeg;
  if (lower == "tif" || lower == "tiff") return PictureFormat::Tiff;
  if (lower == "webp") return PictureFormat::Webp;
  return std::nullopt;
}

std::optional<PictureFormat> formatForSignature(std::span<const std::uint8_t> bytes) {
  auto startsWith = [&](std::initializer_list<std::uint8_t> signature, std::size_t at = 0) {
    return bytes.size() >= at + signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin() + std::ptrdiff_t(at));
  };
  if (startsWith({'B', 'M'})) return PictureFormat::Bmp;
  if (startsWith({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return PictureFormat::Png;
  if (startsWith({0xFF, 0xD8, 0xFF})) return PictureFormat::Jpeg;
  if (startsWith({'I', 'I', 42, 0}) || startsWith({'M', 'M', 0, 42})) return PictureFormat::Tiff;
  if (startsWith({'R', 'I', 'F', 'F'}) && startsWith({'W', 'E', 'B', 'P'}, 8)) return PictureFormat::Webp;
  return std::nullopt;
}

std::string_view defaultExtension(PictureFormat format) {
  switch (format) {
    case PictureFormat::Bmp:
      return "bmp";
    case PictureFormat::Png:
      return "png";
    case PictureFormat::Jpeg:
      return "jpg";
    case PictureFormat::Tiff:
      return "tif";
    case PictureFormat::Webp:
      return "webp";
  }
  return "bmp";
}

}  // namespace gradbin
