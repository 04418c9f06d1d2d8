#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/large_buffer.h"
#include "platform/limits.h"
#include "platform/orientation.h"
#include "platform/picture_formats.h"
#include "platform/resolution_units.h"
#include "platform/tiff_bands.h"
#include "platform/tiff_data_bound.h"
#include "platform/tiff_memory_io.h"
#include "platform/tiff_rows.h"

namespace gradbin {

namespace {

using tiff::Alpha;
using tiff::SampleKind;
using tiff::SampleLayout;

[[noreturn]] void notValid() { throw Error(ErrorKind::PictureNotValid, "TIFF"); }

// Colour, alpha and a few extra samples a pixel; a file claiming more is
// left to libtiff, whose allocations are capped.
constexpr std::uint16_t kMaxOwnSamples = 16;

// The first directory, reduced to what reading it needs.
struct Directory {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Set when the samples are read by our own row loops; otherwise libtiff
  // turns them into RGBA (YCbCr, CMYK, Lab, separate planes, old JPEG).
  std::optional<SampleLayout> samples;
  bool tiled = false;
  std::uint32_t blockWidth = 0;   // tile width, or the picture's
  std::uint32_t blockHeight = 0;  // tile or strip height
  std::vector<PackedColor> palette;
};

template <typename T>
T fieldOr(TIFF* tif, ttag_t tag, T fallback) {
  T value = fallback;
  return TIFFGetFieldDefaulted(tif, tag, &value) == 1 ? value : fallback;
}

Alpha alphaOf(TIFF* tif) {
  std::uint16_t count = 0;
  std::uint16_t* kinds = nullptr;
  if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds) != 1 || count == 0 || !kinds)
    return Alpha::None;
  if (kinds[0] == EXTRASAMPLE_ASSOCALPHA) return Alpha::Associated;
  if (kinds[0] == EXTRASAMPLE_UNASSALPHA) return Alpha::Unassociated;
  return Alpha::None;
}

// For files that leave the tag out, as readers commonly do: fax pages are
// black on white, one sample is grey, three or more are colour.
std::uint16_t guessedPhotometric(std::uint16_t samples, std::uint16_t compression) {
  const bool fax = compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTFAX3 ||
                   compression == COMPRESSION_CCITTFAX4;
  if (samples == 1) return fax ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK;
  return samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
}

// The layouts our row loops read; anything else goes through RGBA.
std::optional<SampleLayout> ownSampleLayout(TIFF* tif) {
  const auto bits = fieldOr<std::uint16_t>(tif, TIFFTAG_BITSPERSAMPLE, 1);
  const auto samples = fieldOr<std::uint16_t>(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  const auto planar = fieldOr<std::uint16_t>(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  const auto sampleFormat = fieldOr<std::uint16_t>(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
  const auto compression = fieldOr<std::uint16_t>(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  std::uint16_t photometric = 0;
  if (TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) != 1)
    photometric = guessedPhotometric(samples, compression);
  const bool plainSamples = (sampleFormat == SAMPLEFORMAT_UINT || sampleFormat == SAMPLEFORMAT_VOID) &&
                            samples <= kMaxOwnSamples && (planar == PLANARCONFIG_CONTIG || samples == 1) &&
                            compression != COMPRESSION_OJPEG;
  if (!plainSamples) return std::nullopt;
  const bool wholeBytes = bits == 8 || bits == 16;
  const bool packed = bits == 1 || bits == 2 || bits == 4 || bits == 8;
  SampleLayout layout;
  layout.bits = bits;
  layout.samples = samples;
  switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
      if (!(samples == 1 && (packed || bits == 16)) && !(samples >= 2 && wholeBytes)) return std::nullopt;
      layout.kind = SampleKind::Grey;
      layout.minIsWhite = photometric == PHOTOMETRIC_MINISWHITE;
      if (samples >= 2) layout.alpha = alphaOf(tif);
      return layout;
    case PHOTOMETRIC_PALETTE:
      if (samples != 1 || !packed) return std::nullopt;
      layout.kind = SampleKind::Palette;
      return layout;
    case PHOTOMETRIC_RGB:
      if (samples < 3 || !wholeBytes) return std::nullopt;
      layout.kind = SampleKind::Rgb;
      if (samples >= 4) layout.alpha = alphaOf(tif);
      return layout;
    default:
      return std::nullopt;
  }
}

// Colour-map entries have 16 bits. Writers widen 8-bit colours either as
// v * 257 or as v * 256; the high byte is v for both. Some old writers stored
// the 8-bit values themselves, recognised by no entry reaching 256.
std::vector<PackedColor> paletteOf(TIFF* tif, int bits) {
  std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  if (TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) != 1 || !red || !green || !blue) notValid();
  const std::size_t count = std::size_t{1} << bits;
  bool eightBit = true;
  for (std::size_t i = 0; i < count; ++i)
    eightBit = eightBit && red[i] < 256 && green[i] < 256 && blue[i] < 256;
  auto to8 = [eightBit](std::uint16_t v) { return eightBit ? int(v) : int(v >> 8); };
  std::vector<PackedColor> palette(count);
  for (std::size_t i = 0; i < count; ++i) palette[i] = packColor(to8(red[i]), to8(green[i]), to8(blue[i]));
  return palette;
}

Directory readDirectory(TIFF* tif) {
  Directory directory;
  if (TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &directory.width) != 1 ||
      TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &directory.height) != 1 || directory.width == 0 ||
      directory.height == 0) {
    notValid();
  }
  if (directory.width > kMaxPictureSide || directory.height > kMaxPictureSide ||
      std::int64_t(directory.width) * directory.height > kMaxPicturePixels) {
    throw Error(ErrorKind::PictureTooLarge);
  }
  directory.tiled = TIFFIsTiled(tif) != 0;
  if (directory.tiled) {
    if (TIFFGetField(tif, TIFFTAG_TILEWIDTH, &directory.blockWidth) != 1 ||
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &directory.blockHeight) != 1 || directory.blockWidth == 0 ||
        directory.blockHeight == 0) {
      notValid();
    }
    // A tile larger than the largest picture is no picture we accept.
    if (std::int64_t(directory.blockWidth) * directory.blockHeight > kMaxPicturePixels) {
      throw Error(ErrorKind::PictureTooLarge);
    }
  } else {
    directory.blockWidth = directory.width;
    directory.blockHeight = std::clamp<std::uint32_t>(
        fieldOr<std::uint32_t>(tif, TIFFTAG_ROWSPERSTRIP, directory.height), 1, directory.height);
  }
  directory.samples = ownSampleLayout(tif);
  if (directory.samples && directory.samples->kind == SampleKind::Palette) {
    directory.palette = paletteOf(tif, directory.samples->bits);
  }
  return directory;
}

// A grey ramp of 2^bits levels, white first when `minIsWhite`.
std::vector<PackedColor> greyRamp(int bits, bool minIsWhite) {
  const int count = 1 << bits;
  std::vector<PackedColor> ramp(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int level = i * 255 / (count - 1);
    ramp[std::size_t(minIsWhite ? count - 1 - i : i)] = packColor(level, level, level);
  }
  return ramp;
}

// The bitmap our row loops fill, in the pixel format that keeps what the file had.
Bitmap emptyBitmapFor(const Directory& directory) {
  const SampleLayout& layout = *directory.samples;
  const int width = int(directory.width), height = int(directory.height);
  if (layout.kind == SampleKind::Rgb) return Bitmap(width, height, PixelFormat::Rgb24);
  const bool kept = tiff::keepsFileBits(layout);
  const PixelFormat format = !kept              ? PixelFormat::Indexed8
                             : layout.bits == 1 ? PixelFormat::Indexed1
                                                : PixelFormat::Indexed4;
  if (layout.kind == SampleKind::Palette) return Bitmap(width, height, format, directory.palette);
  // Flattened grey is stored black to white; 2- and 16-bit levels are widened
  // or narrowed to bytes, so they read through an 8-bit ramp.
  const bool flattened = layout.alpha != Alpha::None;
  return Bitmap(width, height, format, greyRamp(kept ? layout.bits : 8, layout.minIsWhite && !flattened));
}

// The bytes a decoded row of `width` pixels needs; libtiff's own count must
// not be smaller, or the row loops would read past its buffer.
tmsize_t packedRowBytes(std::uint32_t width, const SampleLayout& layout) {
  return tmsize_t((std::uint64_t(width) * std::uint64_t(layout.samples) * std::uint64_t(layout.bits) + 7) /
                  8);
}

// Row by row, with no buffer for a whole strip: for files whose one strip
// holds the whole picture.
void readScanlines(TIFF* tif, const Directory& directory, Bitmap& bitmap) {
  const tmsize_t rowBytes = TIFFScanlineSize(tif);
  if (rowBytes < packedRowBytes(directory.width, *directory.samples)) notValid();
  std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes));
  for (std::uint32_t y = 0; y < directory.height; ++y) {
    if (TIFFReadScanline(tif, row.data(), y, 0) != 1) notValid();
    tiff::putPixels(*directory.samples, row.data(), bitmap.mutableRow(int(y)), 0, directory.width);
  }
}

// Strips [first, end), each decoded whole.
void readStrips(TIFF* tif, const Directory& directory, Bitmap& bitmap, std::uint32_t first,
                std::uint32_t end) {
  const tmsize_t rowBytes = TIFFScanlineSize(tif);
  if (rowBytes < packedRowBytes(directory.width, *directory.samples)) notValid();
  LargeBuffer strip(static_cast<std::size_t>(rowBytes) * directory.blockHeight);
  for (std::uint32_t s = first; s < end; ++s) {
    const std::uint32_t top = s * directory.blockHeight;
    const std::uint32_t rows = std::min(directory.blockHeight, directory.height - top);
    const tmsize_t wanted = rowBytes * tmsize_t(rows);
    if (TIFFReadEncodedStrip(tif, s, strip.data(), wanted) != wanted) notValid();
    for (std::uint32_t r = 0; r < rows; ++r) {
      tiff::putPixels(*directory.samples, strip.data() + std::size_t(r) * std::size_t(rowBytes),
                      bitmap.mutableRow(int(top + r)), 0, directory.width);
    }
  }
}

// Rows of tiles [first, end).
void readTiles(TIFF* tif, const Directory& directory, Bitmap& bitmap, std::uint32_t first,
               std::uint32_t end) {
  const tmsize_t tileBytes = TIFFTileSize(tif);
  const tmsize_t rowBytes = TIFFTileRowSize(tif);
  if (rowBytes < packedRowBytes(directory.blockWidth, *directory.samples) ||
      rowBytes * tmsize_t(directory.blockHeight) > tileBytes) {
    notValid();
  }
  if (std::uint64_t(tileBytes) > tiff::kMaxLibraryAllocation) throw Error(ErrorKind::PictureTooLarge);
  LargeBuffer tile(static_cast<std::size_t>(tileBytes));  // zero pages until written, however large
  for (std::uint32_t tileRow = first; tileRow < end; ++tileRow) {
    const std::uint32_t top = tileRow * directory.blockHeight;
    const std::uint32_t rows = std::min(directory.blockHeight, directory.height - top);
    for (std::uint32_t left = 0; left < directory.width; left += directory.blockWidth) {
      const std::uint32_t columns = std::min(directory.blockWidth, directory.width - left);
      if (TIFFReadTile(tif, tile.data(), left, top, 0, 0) < 0) notValid();
      for (std::uint32_t r = 0; r < rows; ++r) {
        tiff::putPixels(*directory.samples, tile.data() + std::size_t(r) * std::size_t(rowBytes),
                        bitmap.mutableRow(int(top + r)), left, columns);
      }
    }
  }
}

// A strip larger than this is read row by row instead of whole.
constexpr std::uint64_t kMaxWholeStripBytes = std::uint64_t{16} << 20;

// Strips or rows of tiles, in bands side by side when the picture is large:
// each band through its own libtiff handle over the same bytes.
void readBlocks(std::span<const std::uint8_t> file, TIFF* tif, tdir_t page, const Directory& directory,
                Bitmap& bitmap) {
  const std::uint64_t rowBytes = std::uint64_t(packedRowBytes(directory.width, *directory.samples));
  if (!directory.tiled && rowBytes * directory.blockHeight > kMaxWholeStripBytes) {
    readScanlines(tif, directory, bitmap);
    return;
  }
  const std::uint32_t blocks = (directory.height - 1) / directory.blockHeight + 1;
  const std::size_t bands = tiff::bandCount(rowBytes * directory.height, blocks);
  auto readRange = directory.tiled ? readTiles : readStrips;
  std::vector<std::optional<Error>> errors(bands);
  auto readBand = [&](std::size_t band, TIFF* handle) noexcept {
    try {
      tiff::MemoryTiff own;
      if (!handle) {
        own = tiff::MemoryTiff::openForReading(file);
        if (!(handle = own.get())) notValid();
        if (page != 0 && TIFFSetDirectory(handle, page) != 1) notValid();
      }
      readRange(handle, directory, bitmap, std::uint32_t(tiff::firstBlockOf(band, bands, blocks)),
                std::uint32_t(tiff::firstBlockOf(band + 1, bands, blocks)));
    } catch (const Error& error) {
      errors[band] = error;
    } catch (const std::bad_alloc&) {
      errors[band] = Error(ErrorKind::OutOfMemory);
    }
  };
  forEachBand(std::int64_t(bands), int(bands), [&](int band, std::int64_t, std::int64_t) {
    readBand(std::size_t(band), band == 0 ? tif : nullptr);
  });
  for (const std::optional<Error>& error : errors) {
    if (error) throw *error;
  }
}

// Everything else, through libtiff's RGBA conversion in bands of whole strips
// or tiles (a smaller band would decode each strip again), in the order
// the rows are stored: the orientation is applied afterwards, as on the
// direct paths.
Bitmap readThroughRgba(TIFF* tif, const Directory& directory) {
  char message[1024] = {};
  TIFFRGBAImage image{};
  if (TIFFRGBAImageOK(tif, message) != 1 || TIFFRGBAImageBegin(&image, tif, 0, message) != 1) notValid();
  struct End {
    TIFFRGBAImage* image;
    ~End() { TIFFRGBAImageEnd(image); }
  } end{&image};
  image.req_orientation = image.orientation;
  Bitmap bitmap(int(directory.width), int(directory.height), PixelFormat::Rgb24);
  const std::uint32_t band = std::min(directory.blockHeight, directory.height);
  LargeBuffer raster(std::size_t(directory.width) * band * sizeof(std::uint32_t));
  auto* pixels = reinterpret_cast<std::uint32_t*>(raster.data());
  for (std::uint32_t top = 0; top < directory.height; top += band) {
    const std::uint32_t rows = std::min(band, directory.height - top);
    image.row_offset = int(top);
    image.col_offset = 0;
    if (TIFFRGBAImageGet(&image, pixels, directory.width, rows) != 1) notValid();
    for (std::uint32_t r = 0; r < rows; ++r) {
      tiff::putPremultipliedRgba(pixels + std::size_t(r) * directory.width, bitmap.mutableRow(int(top + r)),
                                 directory.width);
    }
  }
  return bitmap;
}

// XResolution and YResolution in the unit ResolutionUnit names (inch when
// absent); unknown when either is missing or the unit is none.
Resolution resolutionOf(TIFF* tif) {
  float x = 0, y = 0;
  if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) != 1 || TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y) != 1 ||
      !(x > 0 && y > 0) || !std::isfinite(x) || !std::isfinite(y)) {
    return {};
  }
  switch (fieldOr<std::uint16_t>(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH)) {
    case RESUNIT_INCH:
      return {x, y};
    case RESUNIT_CENTIMETER:
      return {dpiFromPerCentimetre(x), dpiFromPerCentimetre(y)};
    default:
      return {};
  }
}

// The stored picture turned upright as the Orientation tag says, with the
// file's resolution.
Bitmap upright(Bitmap stored, TIFF* tif) {
  stored.setResolution(resolutionOf(tif));
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  if (TIFFGetField(tif, TIFFTAG_ORIENTATION, &orientation) != 1 || orientation == ORIENTATION_TOPLEFT)
    return stored;
  return orientedBitmap(stored, orientation);
}

// The page in `tif`'s current directory, number `page` from 0.
Bitmap readPage(std::span<const std::uint8_t> file, TIFF* tif, tdir_t page) {
  const Directory directory = readDirectory(tif);
  if (!tiff::fileCanHoldClaim(tif, directory.width, directory.height, file.size())) notValid();
  if (!directory.samples) return upright(readThroughRgba(tif, directory), tif);
  Bitmap bitmap = emptyBitmapFor(directory);
  readBlocks(file, tif, page, directory, bitmap);
  return upright(std::move(bitmap), tif);
}

}  // namespace

// Only the first page of a file with several is read.
Bitmap readTiff(std::span<const std::uint8_t> file) try {
  tiff::MemoryTiff tiff = tiff::MemoryTiff::openForReading(file);
  if (!tiff.get()) notValid();
  return readPage(file, tiff.get(), 0);
} catch (const std::bad_alloc&) {
  throw Error(ErrorKind::OutOfMemory);
}

std::vector<Bitmap> readTiffPages(std::span<const std::uint8_t> file, std::optional<std::size_t> only,
                                  std::size_t* total) try {
  tiff::MemoryTiff tiff = tiff::MemoryTiff::openForReading(file);
  if (!tiff.get()) notValid();
  // The chain is counted first (libtiff stops at a loop), so that a file
  // with too many pages is refused before any is decoded.
  const bool failedBefore = tiff.failed();
  const tdir_t count = TIFFNumberOfDirectories(tiff.get());
  // An offset past the end or a broken entry ends the count with an error:
  // the pages after it are lost, so the file is refused, not cut short.
  // Nor is a file whose first directory cannot be read a file of no pages.
  if ((tiff.failed() && !failedBefore) || count == 0) notValid();
  if (count > kMaxPages) throw Error(ErrorKind::TooManyPages, std::to_string(kMaxPages));
  if (total) *total = count;
  std::vector<Bitmap> pages;
  for (tdir_t page = 0; page < count; ++page) {
    if (page > 0 && TIFFReadDirectory(tiff.get()) != 1) notValid();
    if (only && *only != page) continue;
    pages.push_back(readPage(file, tiff.get(), page));
  }
  return pages;
} catch (const std::bad_alloc&) {
  throw Error(ErrorKind::OutOfMemory);
}

}  // namespace gradbin
