#pragma once

// Small TIFF files built byte by byte, for layouts the other encoders at hand
// do not write (min-is-white, 16-bit colour, big-endian) and for headers that
// claim more than we accept.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bmp_test_files.h"

namespace gradbin::test {

enum TiffType : std::uint16_t { kTiffShort = 3, kTiffLong = 4 };

struct TiffEntry {
  std::uint16_t tag;
  TiffType type;
  std::vector<std::uint32_t> values;
};

namespace tiff_tag {
constexpr std::uint16_t kWidth = 256, kHeight = 257, kBitsPerSample = 258, kCompression = 259,
                        kPhotometric = 262, kStripOffsets = 273, kSamplesPerPixel = 277, kRowsPerStrip = 278,
                        kStripByteCounts = 279, kTileWidth = 322, kTileLength = 323, kTileOffsets = 324,
                        kTileByteCounts = 325;
}

// One directory and one strip (or tile) holding `pixels`, stored as given.
// The strip or tile offset and byte count are added unless `entries` has them.
inline Bytes buildTiff(std::vector<TiffEntry> entries, const Bytes& pixels, bool bigEndian = false) {
  Bytes file;
  auto put = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      const int shift = bigEndian ? 8 * (bytes - 1 - i) : 8 * i;
      file.push_back(std::uint8_t(value >> shift));
    }
  };
  const bool tiled = std::any_of(entries.begin(), entries.end(),
                                 [](const TiffEntry& e) { return e.tag == tiff_tag::kTileWidth; });
  const std::uint16_t offsetsTag = tiled ? tiff_tag::kTileOffsets : tiff_tag::kStripOffsets;
  const std::uint16_t countsTag = tiled ? tiff_tag::kTileByteCounts : tiff_tag::kStripByteCounts;
  auto has = [&](std::uint16_t tag) {
    return std::any_of(entries.begin(), entries.end(), [tag](const TiffEntry& e) { return e.tag == tag; });
  };
  if (!has(offsetsTag)) entries.push_back({offsetsTag, kTiffLong, {8}});
  if (!has(countsTag)) entries.push_back({countsTag, kTiffLong, {std::uint32_t(pixels.size())}});
  std::sort(entries.begin(), entries.end(),
            [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });

  file.push_back(bigEndian ? 'M' : 'I');
  file.push_back(bigEndian ? 'M' : 'I');
  put(42, 2);
  const std::uint32_t directoryOffset = std::uint32_t(8 + pixels.size() + pixels.size() % 2);
  put(directoryOffset, 4);
  file.insert(file.end(), pixels.begin(), pixels.end());
  if (pixels.size() % 2) file.push_back(0);

  // Values that do not fit in an entry follow the directory.
  std::uint32_t spillOffset = directoryOffset + 2 + 12 * std::uint32_t(entries.size()) + 4;
  Bytes spill;
  put(std::uint32_t(entries.size()), 2);
  for (const TiffEntry& entry : entries) {
    const int size = entry.type == kTiffShort ? 2 : 4;
    put(entry.tag, 2);
    put(entry.type, 2);
    put(std::uint32_t(entry.values.size()), 4);
    if (entry.values.size() * size <= 4) {
      for (const std::uint32_t value : entry.values) put(value, size);
      for (std::size_t filled = entry.values.size() * size; filled < 4; ++filled) file.push_back(0);
      continue;
    }
    put(spillOffset + std::uint32_t(spill.size()), 4);
    Bytes saved;
    std::swap(saved, file);
    for (const std::uint32_t value : entry.values) put(value, size);
    std::swap(saved, file);
    spill.insert(spill.end(), saved.begin(), saved.end());
  }
  put(0, 4);  // no next directory
  file.insert(file.end(), spill.begin(), spill.end());
  return file;
}

// The entries of a one-strip picture.
inline std::vector<TiffEntry> stripEntries(std::uint32_t width, std::uint32_t height, std::uint16_t bits,
                                           std::uint16_t samples, std::uint16_t photometric) {
  return {{tiff_tag::kWidth, kTiffLong, {width}},
          {tiff_tag::kHeight, kTiffLong, {height}},
          {tiff_tag::kBitsPerSample, kTiffShort, std::vector<std::uint32_t>(samples, bits)},
          {tiff_tag::kCompression, kTiffShort, {1}},
          {tiff_tag::kPhotometric, kTiffShort, {photometric}},
          {tiff_tag::kSamplesPerPixel, kTiffShort, {samples}},
          {tiff_tag::kRowsPerStrip, kTiffLong, {height}}};
}

}  // namespace gradbin::test
