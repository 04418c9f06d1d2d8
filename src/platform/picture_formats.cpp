#include "platform/picture_formats.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

#include "platform/bmp_codec.h"
#include "platform/error.h"
#include "platform/limits.h"

namespace gradbin {

namespace {

bool startsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> signature,
                std::size_t at = 0) {
  return bytes.size() >= at + signature.size() &&
         std::equal(signature.begin(), signature.end(), bytes.begin() + std::ptrdiff_t(at));
}

// WebP's own limit: 14 bits a side.
constexpr int kWebpMaxSide = 16383;

}  // namespace

std::string extensionOf(const std::string& fileName) {
  const auto slash = fileName.find_last_of('/');
  const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  const auto dot = base.find_last_of('.');
  return dot == std::string::npos ? std::string() : base.substr(dot + 1);
}

const std::vector<PictureFormatInfo>& pictureFormats() {
  constexpr int kAnySide = int(kMaxPictureSide);
  static const std::vector<PictureFormatInfo> table = {
      {PictureFormat::Bmp,
       "BMP",
       "Bitmaps",
       {"bmp", "dib"},
       [](std::span<const std::uint8_t> b) {
         return startsWith(b, {'B', 'M'});
       },
       readBmp,
       [](const Bitmap& bitmap, const SaveOptions&) { return writeBmp(bitmap); },
       nullptr,
       nullptr,
       true,
       false,
       kAnySide},
      {PictureFormat::Png,
       "PNG",
       "PNG",
       {"png"},
       [](std::span<const std::uint8_t> b) {
         return startsWith(b, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
       },
       readPng,
       writePng,
       nullptr,
       nullptr,
       true,
       false,
       kAnySide},
      {PictureFormat::Jpeg,
       "JPEG",
       "JPEG",
       {"jpg", "jpeg"},
       [](std::span<const std::uint8_t> b) {
         return startsWith(b, {0xFF, 0xD8, 0xFF});
       },
       readJpeg,
       writeJpeg,
       nullptr,
       nullptr,
       false,
       true,
       kAnySide},
      {PictureFormat::Tiff,
       "TIFF",
       "TIFF",
       {"tif", "tiff"},
       [](std::span<const std::uint8_t> b) {
         // Classic TIFF, then BigTIFF, which libtiff reads as well.
         return startsWith(b, {'I', 'I', 42, 0}) || startsWith(b, {'M', 'M', 0, 42}) ||
                startsWith(b, {'I', 'I', 43, 0}) || startsWith(b, {'M', 'M', 0, 43});
       },
       readTiff,
       writeTiff,
       [](std::span<const std::uint8_t> file, const PageRequest& request, std::size_t* total) {
         return readTiffPages(file, request.only, total);
       },
       writeTiffPages,
       true,
       false,
       kAnySide},
      {PictureFormat::Webp,
       "WebP",
       "WebP",
       {"webp"},
       [](std::span<const std::uint8_t> b) {
         return startsWith(b, {'R', 'I', 'F', 'F'}) && startsWith(b, {'W', 'E', 'B', 'P'}, 8);
       },
       readWebp,
       writeWebp,
       nullptr,
       nullptr,
       false,
       true,
       kWebpMaxSide},
      {PictureFormat::Pnm,
       "PNM",
       "PNM",
       {"pnm", "pbm", "pgm", "ppm"},
       [](std::span<const std::uint8_t> b) {
         return b.size() >= 3 && b[0] == 'P' && b[1] >= '1' && b[1] <= '6' &&
                std::string_view(" \t\n\r\v\f#").find(char(b[2])) != std::string_view::npos;
       },
       readPnm,
       writePnm,
       nullptr,
       nullptr,
       true,
       false,
       kAnySide},
      {PictureFormat::Pdf,
       "PDF",
       "PDF",
       {"pdf"},
       [](std::span<const std::uint8_t> b) {
         return startsWith(b, {'%', 'P', 'D', 'F', '-'});
       },
       [](std::span<const std::uint8_t> file) {
         std::vector<Bitmap> first = readPdfPages(file, PageRequest{0});
         if (first.empty()) throw Error(ErrorKind::DocumentNotValid, "PDF");
         return std::move(first.front());
       },
       [](const Bitmap& bitmap, const SaveOptions& options) {
         const Bitmap* page = &bitmap;
         return writePdfPages(std::span<const Bitmap* const>(&page, 1), options);
       },
       readPdfPages,
       writePdfPages,
       true,
       false,
       kAnySide},
  };
  return table;
}

const PictureFormatInfo& formatInfo(PictureFormat format) {
  const auto& table = pictureFormats();
  return *std::find_if(table.begin(), table.end(),
                       [format](const auto& row) { return row.format == format; });
}

std::optional<PictureFormat> formatForExtension(std::string_view extension) {
  std::string lower(extension);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const PictureFormatInfo& row : pictureFormats()) {
    if (std::find(row.extensions.begin(), row.extensions.end(), lower) != row.extensions.end())
      return row.format;
  }
  return std::nullopt;
}

std::optional<PictureFormat> formatForSignature(std::span<const std::uint8_t> bytes) {
  for (const PictureFormatInfo& row : pictureFormats()) {
    if (row.hasSignature(bytes)) return row.format;
  }
  return std::nullopt;
}

}  // namespace gradbin
