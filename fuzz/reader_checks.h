#pragma once

// What each fuzz target asserts of one input, in one place for the targets
// and for the tests that replay their findings (tests/data/fuzz*): the reader
// refuses the bytes with an Error, or reads a picture that, written back and
// read again, is the same (for JPEG: of the same size and kind). Each check
// gives what went wrong, or nothing; any other exception escapes, as a crash.

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/bmp_codec.h"
#include "platform/error.h"
#include "platform/picture_formats.h"

namespace gradbin::fuzz {

using Bytes = std::span<const std::uint8_t>;
using Failure = std::optional<std::string>;

inline bool samePixels(const Bitmap& a, const Bitmap& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) return false;
    }
  }
  return true;
}

// The same rows byte for byte in the same pixel format; colour tables may
// differ only where an index reaches past them (read as black).
inline bool sameBmpPicture(const Bitmap& a, const Bitmap& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  if (a.empty()) return true;
  if (a.format() != b.format() || a.masks() != b.masks() || a.rowStride() != b.rowStride()) return false;
  for (int y = 0; y < a.height(); ++y) {
    if (std::memcmp(a.row(y), b.row(y), a.rowStride()) != 0) return false;
  }
  return !isIndexed(a.format()) || samePixels(a, b);
}

// The picture `read` gives, or nothing when it refuses the bytes.
template <typename Read>
std::optional<Bitmap> readOrRefuse(Bytes bytes, Read read) {
  try {
    return read(bytes);
  } catch (const Error&) {
    return std::nullopt;
  }
}

// For the lossless formats. `maxRewrittenPixels`: writing a large picture out
// teaches nothing a small one does not, and slows the search.
template <typename Read, typename Write>
Failure readAndRewrite(Bytes bytes, Read read, Write write, long maxRewrittenPixels) {
  const std::optional<Bitmap> picture = readOrRefuse(bytes, read);
  if (!picture || long(picture->width()) * picture->height() > maxRewrittenPixels) return std::nullopt;
  if (!samePixels(*picture, read(write(*picture, SaveOptions{})))) return "written back, it reads otherwise";
  return std::nullopt;
}

inline Failure checkBmp(Bytes bytes) {
  const std::optional<Bitmap> picture = readOrRefuse(bytes, readBmp);
  if (!picture) return std::nullopt;
  if (!sameBmpPicture(*picture, readBmp(writeBmp(*picture)))) return "written back, it reads otherwise";
  // A few bytes of RLE may stand for a very large picture; writing that out
  // uncompressed teaches nothing a small one does not, and slows the search.
  constexpr long kMaxEditedPixels = 1 << 20;
  if (!picture->origin().originalBytes.empty() &&
      long(picture->width()) * picture->height() <= kMaxEditedPixels) {
    // An RLE picture also written out uncompressed, as after an edit.
    Bitmap edited = *picture;
    edited.markChanged();
    if (!sameBmpPicture(edited, readBmp(writeBmp(edited)))) return "edited and written back, it reads otherwise";
  }
  return std::nullopt;
}

inline Failure checkPng(Bytes bytes) { return readAndRewrite(bytes, readPng, writePng, 1 << 16); }
// Besides the first page alone: every page, the first of them the same
// picture, written back into one file and read again page by page.
inline Failure checkTiff(Bytes bytes) {
  constexpr long kMaxRewrittenPixels = 1 << 20;
  if (Failure failure = readAndRewrite(bytes, readTiff, writeTiff, kMaxRewrittenPixels)) return failure;
  const std::optional<Bitmap> first = readOrRefuse(bytes, readTiff);
  std::vector<Bitmap> pages;
  try {
    pages = readTiffPages(bytes);
  } catch (const Error&) {
    return std::nullopt;
  }
  if (!first || pages.empty() || !samePixels(*first, pages.front()))
    return "the first of its pages is not the page read alone";
  long pixels = 0;
  std::vector<const Bitmap*> pointers;
  for (const Bitmap& page : pages) {
    pixels += long(page.width()) * page.height();
    pointers.push_back(&page);
  }
  if (pixels > kMaxRewrittenPixels) return std::nullopt;
  const std::vector<Bitmap> again = readTiffPages(writeTiffPages(pointers, SaveOptions{}));
  if (again.size() != pages.size()) return "written back, it has another number of pages";
  for (std::size_t p = 0; p < pages.size(); ++p) {
    if (!samePixels(pages[p], again[p])) return "written back, page " + std::to_string(p + 1) + " reads otherwise";
  }
  return std::nullopt;
}
inline Failure checkWebp(Bytes bytes) { return readAndRewrite(bytes, readWebp, writeWebp, 1 << 16); }
inline Failure checkPnm(Bytes bytes) { return readAndRewrite(bytes, readPnm, writePnm, 1 << 16); }

// Every page, drawn ones at a low resolution (rendering large pages teaches
// nothing about the reader and slows the search): a count that matches, and
// each page asked for alone the same picture.
inline Failure checkPdf(Bytes bytes) {
  PageRequest request;
  request.renderDpi = 12;
  std::size_t total = 0;
  std::vector<Bitmap> pages;
  try {
    pages = readPdfPages(bytes, request, &total);
  } catch (const Error&) {
    return std::nullopt;
  }
  if (pages.size() != total || pages.empty()) return "the pages read are not the pages counted";
  constexpr std::size_t kMaxPagesAlone = 4;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const std::string page = "page " + std::to_string(p + 1);
    if (pages[p].empty() || !pages[p].resolution().known()) return page + " is empty or has no resolution";
    if (p >= kMaxPagesAlone) continue;
    request.only = p;
    std::vector<Bitmap> alone;
    try {
      alone = readPdfPages(bytes, request);
    } catch (const Error&) {
      return page + " read alone is refused";
    }
    if (alone.size() != 1 || !samePixels(alone[0], pages[p])) return page + " read alone reads otherwise";
  }
  return std::nullopt;
}

inline Failure checkJpeg(Bytes bytes) {
  constexpr long kMaxRoundTripPixels = 1 << 16;
  const std::optional<Bitmap> picture = readOrRefuse(bytes, readJpeg);
  if (!picture || long(picture->width()) * picture->height() > kMaxRoundTripPixels) return std::nullopt;
  const Bitmap again = readJpeg(writeJpeg(*picture, {}));
  if (again.width() != picture->width() || again.height() != picture->height() ||
      again.format() != picture->format()) {
    return "written back, it reads in another size or kind";
  }
  return std::nullopt;
}

}  // namespace gradbin::fuzz
