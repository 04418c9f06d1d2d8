// CCITT fax data from a PDF stream, read by libtiff from a minimal TIFF
// wrapped round it in memory.

#include <tiffio.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/pdf_parts.h"
#include "platform/tiff_memory_io.h"

namespace gradbin::pdf {

namespace {

// The filter's parameters that decide how the data is read.
struct FaxParameters {
  long long k = 0;  // < 0: Group 4; 0: Group 3 one-dimensional; > 0: Group 3 mixed
  long long columns = 1728;
  bool endOfLine = false;
  bool byteAlign = false;
};

FaxParameters faxParametersOf(QPDFObjectHandle parameters) {
  FaxParameters fax;
  if (!parameters.isDictionary()) return fax;
  auto integer = [&](const char* key, long long& value) {
    QPDFObjectHandle entry = parameters.getKey(key);
    if (entry.isInteger()) value = entry.getIntValue();
  };
  auto boolean = [&](const char* key, bool& value) {
    QPDFObjectHandle entry = parameters.getKey(key);
    if (entry.isBool()) value = entry.getBoolValue();
  };
  integer("/K", fax.k);
  integer("/Columns", fax.columns);
  boolean("/EndOfLine", fax.endOfLine);
  boolean("/EncodedByteAlign", fax.byteAlign);
  return fax;
}

// TIFF field types and tags of the wrapper.
constexpr std::uint16_t kShort = 3, kLong = 4;
constexpr std::uint32_t kT4TwoDimensional = 1;

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// A little-endian TIFF of one strip holding `data`, black runs as set bits.
std::vector<std::uint8_t> wrappedInTiff(std::span<const std::uint8_t> data, std::uint32_t width,
                                        std::uint32_t height, std::uint16_t compression,
                                        std::uint32_t t4Options) {
  struct Entry {
    std::uint16_t tag, type;
    std::uint32_t value;
  };
  constexpr std::uint32_t kHeaderBytes = 8, kEntryBytes = 12;
  const std::vector<Entry> entries{{TIFFTAG_IMAGEWIDTH, kLong, width},
                                   {TIFFTAG_IMAGELENGTH, kLong, height},
                                   {TIFFTAG_BITSPERSAMPLE, kShort, 1},
                                   {TIFFTAG_COMPRESSION, kShort, compression},
                                   {TIFFTAG_PHOTOMETRIC, kShort, PHOTOMETRIC_MINISWHITE},
                                   {TIFFTAG_STRIPOFFSETS, kLong, 0},  // set below
                                   {TIFFTAG_SAMPLESPERPIXEL, kShort, 1},
                                   {TIFFTAG_ROWSPERSTRIP, kLong, height},
                                   {TIFFTAG_STRIPBYTECOUNTS, kLong, std::uint32_t(data.size())},
                                   {compression == COMPRESSION_CCITTFAX4 ? std::uint16_t(TIFFTAG_T6OPTIONS)
                                                                         : std::uint16_t(TIFFTAG_T4OPTIONS),
                                    kLong, t4Options}};
  const std::uint32_t dataOffset = kHeaderBytes + 2 + std::uint32_t(entries.size()) * kEntryBytes + 4;
  std::vector<std::uint8_t> tiff{'I', 'I', 42, 0};
  tiff.reserve(dataOffset + data.size());
  put32(tiff, kHeaderBytes);
  put16(tiff, std::uint32_t(entries.size()));
  for (const Entry& entry : entries) {
    put16(tiff, entry.tag);
    put16(tiff, entry.type);
    put32(tiff, 1);
    const std::uint32_t value = entry.tag == TIFFTAG_STRIPOFFSETS ? dataOffset : entry.value;
    if (entry.type == kShort) {
      put16(tiff, value);
      put16(tiff, 0);
    } else {
      put32(tiff, value);
    }
  }
  put32(tiff, 0);  // no next directory
  tiff.insert(tiff.end(), data.begin(), data.end());
  return tiff;
}

}  // namespace

std::optional<Bitmap> decodedFax(std::span<const std::uint8_t> data, QPDFObjectHandle parameters, int width,
                                 int height) {
  const FaxParameters fax = faxParametersOf(parameters);
  if (fax.columns != width || data.size() > UINT32_MAX) return std::nullopt;
  std::uint16_t compression = 0;
  std::uint32_t options = 0;
  if (fax.k < 0) {
    // libtiff reads Group 4 rows only as they follow one another.
    if (fax.byteAlign) return std::nullopt;
    compression = COMPRESSION_CCITTFAX4;
  } else if (fax.endOfLine) {
    compression = COMPRESSION_CCITTFAX3;
    options = fax.k > 0 ? kT4TwoDimensional : 0;
  } else if (fax.k == 0 && fax.byteAlign) {
    compression = COMPRESSION_CCITTRLE;  // one-dimensional rows, each from a byte, no EOL
  } else {
    return std::nullopt;  // libtiff finds Group 3 rows only by their EOL codes
  }
  const std::vector<std::uint8_t> file =
      wrappedInTiff(data, std::uint32_t(width), std::uint32_t(height), compression, options);
  tiff::MemoryTiff tiff = tiff::MemoryTiff::openForReading(file);
  if (!tiff.get()) notValid();
  const std::size_t rowBytes = (std::size_t(width) + 7) / 8;
  if (TIFFScanlineSize(tiff.get()) != tmsize_t(rowBytes)) notValid();
  Bitmap runs(width, height, PixelFormat::Indexed1, {packColor(255, 255, 255), packColor(0, 0, 0)});
  for (int y = 0; y < height; ++y) {
    if (TIFFReadScanline(tiff.get(), runs.mutableRow(y), std::uint32_t(y), 0) != 1) notValid();
  }
  return runs;
}

}  // namespace gradbin::pdf
