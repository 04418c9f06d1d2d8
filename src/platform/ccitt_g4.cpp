#include "platform/ccitt_g4.h"

#include <tiffio.h>

#include <cstring>
#include <new>

#include "platform/bilevel.h"
#include "platform/error.h"
#include "platform/tiff_memory_io.h"

namespace gradbin {

namespace {

// Room for the directory of the TIFF file the stream is taken from.
constexpr std::size_t kDirectoryBytes = 4096;

}  // namespace

// libtiff's encoder, run over a TIFF file in memory of one strip, so that we
// need no G4 coder of our own: the strip is the stream.
std::vector<std::uint8_t> ccittG4Data(const Bitmap& blackWhite) try {
  if (!isBlackWhiteIndexed1(blackWhite) || blackWhite.empty()) throw Error(ErrorKind::CannotEncode, "G4");
  const auto width = std::uint32_t(blackWhite.width());
  const auto height = std::uint32_t(blackWhite.height());
  const std::size_t rowBytes = (std::size_t(width) + 7) / 8;
  // The coder makes runs of set bits black runs: set a bit for each black pixel.
  const bool invert = blackWhite.colorTable()[0] == packColor(0, 0, 0);

  std::vector<std::uint8_t> file;
  // A typical page codes to a tenth of its bits or less.
  tiff::MemoryTiff tiff = tiff::MemoryTiff::openForWriting(file, rowBytes * height / 8 + kDirectoryBytes);
  TIFF* tif = tiff.get();
  if (!tif) throw Error(ErrorKind::CannotEncode, "G4");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, std::uint16_t{1});
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t{1});
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
  std::vector<std::uint8_t> row(rowBytes);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* pixels = blackWhite.row(int(y));
    if (invert) {
      for (std::size_t i = 0; i < rowBytes; ++i) row[i] = std::uint8_t(~pixels[i]);
    } else {
      std::memcpy(row.data(), pixels, rowBytes);
    }
    if (TIFFWriteScanline(tif, row.data(), y, 0) != 1) throw Error(ErrorKind::CannotEncode, "G4");
  }
  std::uint64_t *offsets = nullptr, *sizes = nullptr;
  if (TIFFFlushData(tif) != 1 || TIFFNumberOfStrips(tif) != 1 ||
      TIFFGetField(tif, TIFFTAG_STRIPOFFSETS, &offsets) != 1 ||
      TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &sizes) != 1) {
    throw Error(ErrorKind::CannotEncode, "G4");
  }
  const std::uint64_t offset = offsets[0], size = sizes[0];
  if (!tiff.close() || offset > file.size() || size > file.size() - offset)
    throw Error(ErrorKind::CannotEncode, "G4");
  file.erase(file.begin() + std::ptrdiff_t(offset + size), file.end());
  file.erase(file.begin(), file.begin() + std::ptrdiff_t(offset));
  return file;
} catch (const std::bad_alloc&) {
  throw Error(ErrorKind::OutOfMemory);
}

}  // namespace gradbin
