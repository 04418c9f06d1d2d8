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
enum class PictureFormat { Bmp, Png, Jpeg, Tiff, Webp, Pnm, Pdf };

// How a picture is written beyond its format.
struct SaveOptions {
  // JPEG and WebP quality, 1..100. Unset: JPEG at 92, WebP lossless.
  std::optional<int> quality;
  // Write a 1-bit file (BMP, PNG, TIFF); the picture must be all black and
  // white, or the save fails with Error(NotBilevel) before anything is written.
  bool bilevel = false;
  // Refuse a target that is a symbolic link instead of writing where it
  // points (for folders others may plant links in).
  bool refuseLinks = false;
};

// Which pages of a file are read, and how.
struct PageRequest {
  // The page of that index (from 0) alone, or none past the last; every page
  // without it.
  std::optional<std::size_t> only;
  // The resolution at which pages that are drawn rather than scanned (PDF
  // text and vector pages) are rendered, in dots per inch.
  double renderDpi = 300;
};

// What follows the last '.' of the final path component; empty without one.
std::string extensionOf(const std::string& fileName);

// The one table of picture file formats: how a file of each is known (its
// extensions, its first bytes), read and written, and what its files can
// hold. Picture files, the window's dialogs, --help and the manual all read
// it, so a format is added in one place.
struct PictureFormatInfo {
  PictureFormat format;
  std::string_view name;        // in messages and help: "PNG"
  std::string_view filterName;  // in the file dialogs: "Bitmaps", "PNG"
  // Lower case, without the dot; the first is the one Save as adds.
  std::vector<std::string_view> extensions;
  // Whether a file starts like one of this format (`head` may be short).
  bool (*hasSignature)(std::span<const std::uint8_t> head);
  Bitmap (*read)(std::span<const std::uint8_t> file);
  std::vector<std::uint8_t> (*write)(const Bitmap& bitmap, const SaveOptions& options);
  // For formats whose files hold several pages (TIFF, PDF), the pages as
  // the request asks, `total` receiving how many the file has; and the
  // writer of several pages into one file. Null for one-page formats.
  std::vector<Bitmap> (*readPages)(std::span<const std::uint8_t> file, const PageRequest& request,
                                   std::size_t* total);
  std::vector<std::uint8_t> (*writePages)(std::span<const Bitmap* const> pages, const SaveOptions& options);
  bool oneBit;  // has 1-bit black-and-white files (--bilevel)
  bool lossy;   // writes with a quality (--quality); lossless otherwise
  int maxSide;  // the largest width or height its files can have
};

// Every format, in the order the dialogs and --help list them.
const std::vector<PictureFormatInfo>& pictureFormats();
const PictureFormatInfo& formatInfo(PictureFormat format);

// The format an extension names, ignoring case; nothing for any other.
std::optional<PictureFormat> formatForExtension(std::string_view extension);

// The format whose signature starts `bytes`; nothing when none matches.
std::optional<PictureFormat> formatForSignature(std::span<const std::uint8_t> bytes);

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
// Every page of a TIFF file, in file order, each upright with its own
// resolution; Error(TooManyPages) beyond kMaxPages (limits.h). With `only`,
// the page of that index (from 0) alone, or none past the last; `total`
// receives the number of pages.
std::vector<Bitmap> readTiffPages(std::span<const std::uint8_t> file, std::optional<std::size_t> only = {},
                                  std::size_t* total = nullptr);
// One TIFF file of every page, each written as writeTiff writes it alone.
std::vector<std::uint8_t> writeTiffPages(std::span<const Bitmap* const> pages, const SaveOptions& options);
Bitmap readWebp(std::span<const std::uint8_t> file);
std::vector<std::uint8_t> writeWebp(const Bitmap& bitmap, const SaveOptions& options);
Bitmap readPnm(std::span<const std::uint8_t> file);
std::vector<std::uint8_t> writePnm(const Bitmap& bitmap, const SaveOptions& options);
// The pages of a PDF: a page that is one scanned picture is that picture, at
// its own pixels and resolution; any other page is rendered at the request's
// resolution. Error(DocumentNotValid, "PDF") for a damaged file (or one of
// no pages), Error(EncryptedDocument, "PDF") for an encrypted one,
// Error(PictureTooLarge) for a page beyond limits.h and Error(TooManyPages)
// beyond kMaxPages, each before anything is decoded or rendered.
std::vector<Bitmap> readPdfPages(std::span<const std::uint8_t> file, const PageRequest& request,
                                 std::size_t* total = nullptr);
// One PDF of every page, a page a picture, each page's size from the
// picture's resolution.
std::vector<std::uint8_t> writePdfPages(std::span<const Bitmap* const> pages, const SaveOptions& options);

}  // namespace gradbin
