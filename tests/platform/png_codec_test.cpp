#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "bmp_test_files.h"
#include "foreign_pictures.h"
#include "platform/error.h"
#include "platform/picture_formats.h"

namespace gradbin {
namespace {

using test::Bytes;

// Writes PNG files by hand (zlib only), one a colour type, depth, tRNS and
// interlace combination, each sample from the formula that expectedPixel
// repeats.
const char* kHandMadePngs = R"(
import os, struct, sys, zlib
out = sys.argv[1]
W, H = 13, 7
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]

def sample(x, y, c, depth):
    if depth == 16:
        return (x * 7919 + y * 10477 + c * 3001) % 65536
    return (x * 7 + y * 13 + c * 5) % (1 << depth)

def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

def pack(values, depth):
    if depth == 16:
        return b''.join(struct.pack('>H', v) for v in values)
    out, acc, bits = bytearray(), 0, 0
    for v in values:
        acc, bits = (acc << depth) | v, bits + depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)

def scanlines(color, depth, interlace):
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    data = bytearray()
    for x0, y0, dx, dy in passes:
        xs = range(x0, W, dx)
        if not xs:
            continue
        for y in range(y0, H, dy):
            values = [sample(x, y, c, depth) for x in xs for c in range(CHANNELS[color])]
            data += b'\0' + pack(values, depth)
    return bytes(data)

def write(name, color, depth, interlace=0, trns=False):
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', W, H, depth, color, 0, 0, interlace))
    if color == 3:
        png += chunk(b'PLTE', b''.join(bytes([i * 40 % 256, i * 90 % 256, 255 - i]) for i in range(1 << depth)))
    if trns:
        if color == 0:
            png += chunk(b'tRNS', struct.pack('>H', sample(1, 0, 0, depth)))
        elif color == 2:
            png += chunk(b'tRNS', struct.pack('>HHH', *(sample(2, 1, c, depth) for c in range(3))))
        else:
            png += chunk(b'tRNS', bytes(i * 60 % 256 for i in range(min(5, 1 << depth))))
    png += chunk(b'IDAT', zlib.compress(scanlines(color, depth, interlace))) + chunk(b'IEND', b'')
    with open(os.path.join(out, name), 'wb') as f:
        f.write(png)

for color, depths in {0: [1, 2, 4, 8, 16], 2: [8, 16], 3: [1, 2, 4, 8], 4: [8, 16], 6: [8, 16]}.items():
    for depth in depths:
        for interlace in (0, 1):
            for trns in ((False, True) if color in (0, 2, 3) else (False,)):
                write('c%d_d%d_i%d_t%d.png' % (color, depth, interlace, trns), color, depth, interlace, trns)
)";

constexpr int kWidth = 13, kHeight = 7;

int sampleAt(int x, int y, int c, int depth) {
  if (depth == 16) return (x * 7919 + y * 10477 + c * 3001) % 65536;
  return (x * 7 + y * 13 + c * 5) % (1 << depth);
}

// A sample on 0..255, flattened onto white under `alpha`, both of `depth` bits.
int level(int value, int depth, int alpha = -1) {
  const double top = double((1 << depth) - 1);
  const double a = alpha < 0 ? 1.0 : alpha / top;
  return int(std::lround((value / top * a + (1 - a)) * 255));
}

struct Case {
  int color, depth;
  bool interlaced, trns;
};

PackedColor expectedPixel(const Case& c, int x, int y) {
  const int d = c.depth;
  auto s = [&](int channel) { return sampleAt(x, y, channel, d); };
  switch (c.color) {
    case 0: {
      if (c.trns && s(0) == sampleAt(1, 0, 0, d)) return test::kWhite;
      const int g = level(s(0), d);
      return packColor(g, g, g);
    }
    case 2: {
      if (c.trns && s(0) == sampleAt(2, 1, 0, d) && s(1) == sampleAt(2, 1, 1, d) &&
          s(2) == sampleAt(2, 1, 2, d)) {
        return test::kWhite;
      }
      return packColor(level(s(0), d), level(s(1), d), level(s(2), d));
    }
    case 3: {
      const int i = s(0);
      const int alpha = c.trns && i < 5 ? i * 60 % 256 : 255;
      return packColor(level(i * 40 % 256, 8, alpha), level(i * 90 % 256, 8, alpha),
                       level(255 - i, 8, alpha));
    }
    case 4: {
      const int g = level(s(0), d, s(1));
      return packColor(g, g, g);
    }
    default:
      return packColor(level(s(0), d, s(3)), level(s(1), d, s(3)), level(s(2), d, s(3)));
  }
}

PixelFormat expectedFormat(const Case& c) {
  if (c.color == 2 || c.color == 6) return PixelFormat::Rgb24;
  if (c.color == 4 || c.depth >= 8) return PixelFormat::Indexed8;
  return c.depth == 1 ? PixelFormat::Indexed1 : PixelFormat::Indexed4;
}

TEST(PngReader, ReadsEveryColourTypeDepthTransparencyAndInterlace) {
  const test::ForeignPictures files(kHandMadePngs);
  ASSERT_TRUE(files.ok());
  const std::vector<std::pair<int, std::vector<int>>> depths = {
      {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
  for (const auto& [color, colorDepths] : depths) {
    for (const int depth : colorDepths) {
      for (const bool interlaced : {false, true}) {
        for (const bool trns : {false, true}) {
          if (trns && (color == 4 || color == 6)) continue;
          const Case c{color, depth, interlaced, trns};
          char name[32];
          std::snprintf(name, sizeof name, "c%d_d%d_i%d_t%d.png", color, depth, int(interlaced), int(trns));
          SCOPED_TRACE(name);
          const Bitmap bitmap = readPng(files.file(name));
          ASSERT_EQ(bitmap.width(), kWidth);
          ASSERT_EQ(bitmap.height(), kHeight);
          EXPECT_EQ(bitmap.format(), expectedFormat(c));
          for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x)
              ASSERT_EQ(bitmap.pixel(x, y), expectedPixel(c, x, y)) << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(PngReader, ReadsWhatPilWritesAsPilReadsIt) {
  const test::ForeignPictures files(std::string(test::kWriteRawPython) + R"(
import sys, os
from PIL import Image
out = sys.argv[1]
rgba = Image.new('RGBA', (41, 23))
rgba.putdata([(x * 6, y * 11, (x * y) % 256, (x * 17 + y * 3) % 256) for y in range(23) for x in range(41)])
rgba.save(os.path.join(out, 'rgba.png'), optimize=True)
background = Image.new('RGBA', rgba.size, (255, 255, 255, 255))
write_raw(os.path.join(out, 'rgba.raw'), Image.alpha_composite(background, rgba))
photo = Image.radial_gradient('L').resize((300, 200)).convert('RGB')
photo.save(os.path.join(out, 'photo.png'))
write_raw(os.path.join(out, 'photo.raw'), photo)
)");
  ASSERT_TRUE(files.ok());
  for (const char* name : {"rgba", "photo"}) {
    SCOPED_TRACE(name);
    const Bitmap bitmap = readPng(files.file(std::string(name) + ".png"));
    const auto reference = files.raw(name);
    ASSERT_EQ(bitmap.width(), reference.width);
    ASSERT_EQ(bitmap.height(), reference.height);
    EXPECT_EQ(bitmap.format(), PixelFormat::Rgb24);
    for (int y = 0; y < bitmap.height(); ++y) {
      for (int x = 0; x < bitmap.width(); ++x) {
        const PackedColor ours = bitmap.pixel(x, y), theirs = reference.at(x, y);
        // Compositing rounds its own way: a level apart at most.
        ASSERT_LE(std::abs(redOf(ours) - redOf(theirs)), 1) << x << "," << y;
        ASSERT_LE(std::abs(greenOf(ours) - greenOf(theirs)), 1) << x << "," << y;
        ASSERT_LE(std::abs(blueOf(ours) - blueOf(theirs)), 1) << x << "," << y;
      }
    }
  }
}

Bitmap patterned(int width, int height, PixelFormat format, std::vector<PackedColor> table = {}) {
  Bitmap bitmap(width, height, format, table,
                format == PixelFormat::BitFields16 ? ChannelMasks{0xF800, 0x07E0, 0x001F} : kMasks555);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const PackedColor color = table.empty() ? packColor(x * 23 + y, y * 37, x ^ y * 5)
                                              : table[std::size_t(x * 3 + y * 5) % table.size()];
      bitmap.setPixel(x, y, color);
    }
  }
  return bitmap;
}

std::vector<PackedColor> greys(int count) {
  std::vector<PackedColor> table;
  for (int i = 0; i < count; ++i)
    table.push_back(packColor(i * 255 / (count - 1), i * 255 / (count - 1), i * 255 / (count - 1)));
  return table;
}

TEST(PngWriter, EveryPixelFormatComesBackWithItsPixels) {
  const std::vector<PackedColor> colours = {test::kRed, test::kGreen, test::kBlue, test::kGrey, test::kWhite};
  const struct {
    const char* name;
    Bitmap bitmap;
    PixelFormat readAs;
  } cases[] = {
      {"black and white", patterned(19, 5, PixelFormat::Indexed1, {test::kBlack, test::kWhite}),
       PixelFormat::Indexed1},
      {"white and black", patterned(19, 5, PixelFormat::Indexed1, {test::kWhite, test::kBlack}),
       PixelFormat::Indexed1},
      {"two colours", patterned(19, 5, PixelFormat::Indexed1, {test::kRed, test::kBlue}),
       PixelFormat::Indexed1},
      {"16 greys", patterned(9, 4, PixelFormat::Indexed4, greys(16)), PixelFormat::Indexed4},
      {"palette of 4 bits", patterned(9, 4, PixelFormat::Indexed4, colours), PixelFormat::Indexed4},
      {"256 greys", patterned(300, 3, PixelFormat::Indexed8, greys(256)), PixelFormat::Indexed8},
      {"palette of 8 bits", patterned(7, 6, PixelFormat::Indexed8, colours), PixelFormat::Indexed8},
      {"24-bit", patterned(17, 9, PixelFormat::Rgb24), PixelFormat::Rgb24},
      {"32-bit", patterned(17, 9, PixelFormat::Rgb32), PixelFormat::Rgb24},
      {"5-6-5", patterned(17, 9, PixelFormat::BitFields16), PixelFormat::Rgb24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = writePng(c.bitmap, {});
    EXPECT_EQ(formatForSignature(file), PictureFormat::Png);
    const Bitmap back = readPng(file);
    EXPECT_EQ(back.format(), c.readAs);
    EXPECT_EQ(test::allPixels(back), test::allPixels(c.bitmap));
  }
}

TEST(PngWriter, ABlackAndWhitePictureIsWrittenAsOneBitGrey) {
  const Bitmap page = patterned(800, 600, PixelFormat::Indexed1, {test::kBlack, test::kWhite});
  const Bytes file = writePng(page, {});
  constexpr std::size_t kDepthAt = 24, kColorTypeAt = 25;
  EXPECT_EQ(file[kDepthAt], 1);
  EXPECT_EQ(file[kColorTypeAt], 0);
  EXPECT_LT(file.size(), std::size_t(800 * 600 / 8 + 1024));
}

// A small valid PNG to damage: 24-bit, 40 x 30.
Bytes smallPng() { return writePng(patterned(40, 30, PixelFormat::Rgb24), {}); }

std::uint32_t crc32Of(const Bytes& bytes, std::size_t from, std::size_t to) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = from; i < to; ++i) {
    crc ^= bytes[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// The small PNG with another size in its header, the header's CRC mended.
Bytes withSize(std::uint32_t width, std::uint32_t height) {
  Bytes file = smallPng();
  constexpr std::size_t kWidthAt = 16, kHeaderTypeAt = 12, kHeaderEnd = 29;
  for (int i = 0; i < 4; ++i) {
    file[kWidthAt + std::size_t(i)] = std::uint8_t(width >> (24 - 8 * i));
    file[kWidthAt + 4 + std::size_t(i)] = std::uint8_t(height >> (24 - 8 * i));
  }
  const std::uint32_t crc = crc32Of(file, kHeaderTypeAt, kHeaderEnd);
  for (int i = 0; i < 4; ++i) file[kHeaderEnd + std::size_t(i)] = std::uint8_t(crc >> (24 - 8 * i));
  return file;
}

ErrorKind readFailure(const Bytes& file) {
  try {
    readPng(file);
  } catch (const Error& error) {
    if (error.kind() == ErrorKind::PictureNotValid) {
      EXPECT_STREQ(error.what(), "PNG image is not valid");
    }
    return error.kind();
  }
  ADD_FAILURE() << "read without an error";
  return ErrorKind::OutOfMemory;
}

TEST(PngReader, DamagedTruncatedAndOversizedFilesAreRefused) {
  const Bytes good = smallPng();
  ASSERT_EQ(readPng(good).width(), 40);
  // Cut anywhere before the end of the pixel data.
  for (const std::size_t length : {std::size_t(0), std::size_t(8), std::size_t(20), std::size_t(40),
                                   good.size() / 2, good.size() - 30}) {
    EXPECT_EQ(readFailure(Bytes(good.begin(), good.begin() + std::ptrdiff_t(length))),
              ErrorKind::PictureNotValid)
        << length;
  }
  Bytes damaged = good;
  damaged[good.size() / 2] ^= 0x55;  // inside the pixel data: its CRC no longer holds
  EXPECT_EQ(readFailure(damaged), ErrorKind::PictureNotValid);
  EXPECT_EQ(readFailure(withSize(0, 30)), ErrorKind::PictureNotValid);
  EXPECT_EQ(readFailure(withSize(70000, 30)), ErrorKind::PictureTooLarge);
  EXPECT_EQ(readFailure(withSize(40, 0x7FFFFFFF)), ErrorKind::PictureTooLarge);
  EXPECT_EQ(readFailure(withSize(60000, 60000)), ErrorKind::PictureTooLarge);
  // Within the limits but with far too little data for its size.
  EXPECT_EQ(readFailure(withSize(4000, 3000)), ErrorKind::PictureNotValid);
}

}  // namespace
}  // namespace gradbin
