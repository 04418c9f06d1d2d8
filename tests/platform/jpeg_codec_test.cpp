#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "bmp_test_files.h"
#include "foreign_pictures.h"
#include "platform/error.h"
#include "platform/orientation.h"
#include "platform/picture_formats.h"

namespace gradbin {
namespace {

using test::Bytes;

// Pictures without sharp edges, which JPEG keeps close.
Bitmap smoothColour(int width, int height) {
  Bitmap bitmap(width, height, PixelFormat::Rgb24);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bitmap.setPixel(
          x, y,
          packColor(40 + x * 150 / width, 60 + y * 140 / height, 200 - (x + y) * 100 / (width + height)));
    }
  }
  return bitmap;
}

Bitmap smoothGrey(int width, int height) {
  std::vector<PackedColor> table;
  for (int i = 0; i < 256; ++i) table.push_back(packColor(i, i, i));
  Bitmap bitmap(width, height, PixelFormat::Indexed8, table);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      bitmap.mutableRow(y)[x] = std::uint8_t(30 + (x * 2 + y) * 190 / (2 * width + height));
  }
  return bitmap;
}

// The largest difference of any channel of any pixel.
int largestDifference(const Bitmap& a, const Bitmap& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const PackedColor p = a.pixel(x, y), q = b.pixel(x, y);
      largest = std::max({largest, std::abs(redOf(p) - redOf(q)), std::abs(greenOf(p) - greenOf(q)),
                          std::abs(blueOf(p) - blueOf(q))});
    }
  }
  return largest;
}

int largestDifference(const Bitmap& a, const test::ForeignPictures::Raw& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const PackedColor p = a.pixel(x, y), q = b.at(x, y);
      largest = std::max({largest, std::abs(redOf(p) - redOf(q)), std::abs(greenOf(p) - greenOf(q)),
                          std::abs(blueOf(p) - blueOf(q))});
    }
  }
  return largest;
}

TEST(JpegCodec, ColourAndGreyComeBackWithinTheLossInTheirOwnKind) {
  const struct {
    const char* name;
    Bitmap bitmap;
    PixelFormat readAs;
  } cases[] = {
      {"colour", smoothColour(61, 37), PixelFormat::Rgb24},
      {"grey", smoothGrey(61, 37), PixelFormat::Indexed8},
      {"grey in 32 bits",
       [] {
         Bitmap b(20, 9, PixelFormat::Rgb32);
         for (int y = 0; y < 9; ++y)
           for (int x = 0; x < 20; ++x) b.setPixel(x, y, packColor(100 + x, 100 + x, 100 + x));
         return b;
       }(),
       PixelFormat::Rgb24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = writeJpeg(c.bitmap, {});
    EXPECT_EQ(formatForSignature(file), PictureFormat::Jpeg);
    const Bitmap back = readJpeg(file);
    ASSERT_EQ(back.width(), c.bitmap.width());
    ASSERT_EQ(back.height(), c.bitmap.height());
    EXPECT_EQ(back.format(), c.readAs);
    EXPECT_LE(largestDifference(back, c.bitmap), 6);
  }
}

TEST(JpegCodec, QualitySetsTheLossAndTheSize) {
  const Bitmap picture = smoothColour(200, 120);
  const Bytes rough = writeJpeg(picture, {.quality = 20, .bilevel = false});
  const Bytes usual = writeJpeg(picture, {});
  const Bytes fine = writeJpeg(picture, {.quality = 100, .bilevel = false});
  EXPECT_LT(rough.size(), usual.size());
  EXPECT_LT(usual.size(), fine.size());
  EXPECT_LE(largestDifference(readJpeg(fine), picture), 4);
  EXPECT_GT(largestDifference(readJpeg(rough), picture), largestDifference(readJpeg(fine), picture));
}

// Files PIL writes, with PIL's own reading of each (upright, as an EXIF
// orientation asks) as the reference.
const std::string kPilJpegs = std::string(test::kWriteRawPython) + R"(
import os, sys
from PIL import Image, ImageOps
out = sys.argv[1]
def save(name, image, **options):
    path = os.path.join(out, name + '.jpg')
    image.save(path, **options)
    write_raw(os.path.join(out, name + '.raw'), ImageOps.exif_transpose(Image.open(path)))
photo = Image.new('RGB', (45, 27))
photo.putdata([(x * 5, y * 9, 128 + (x - y) * 2) for y in range(27) for x in range(45)])
save('baseline', photo, quality=90)
save('progressive', photo, quality=90, progressive=True)
save('full-chroma', photo, quality=95, subsampling=0)
save('grey', photo.convert('L'), quality=90)
save('grey-progressive', photo.convert('L'), quality=90, progressive=True)
for orientation in range(1, 9):
    exif = Image.Exif()
    exif[0x0112] = orientation
    save('orientation%d' % orientation, photo, quality=95, exif=exif.tobytes())
# Inks in flat blocks: none, cyan, magenta, yellow, black.
inks = Image.new('CMYK', (80, 16))
inks.putdata([[(0, 0, 0, 0), (255, 0, 0, 0), (0, 255, 0, 0), (0, 0, 255, 0), (0, 0, 0, 255)][x // 16]
              for y in range(16) for x in range(80)])
inks.save(os.path.join(out, 'cmyk.jpg'), quality=100)
)";

TEST(JpegReader, ReadsWhatPilWritesAsPilReadsItTurnedUpright) {
  const test::ForeignPictures files(kPilJpegs);
  ASSERT_TRUE(files.ok());
  std::vector<std::string> names = {"baseline", "progressive", "full-chroma", "grey", "grey-progressive"};
  for (int orientation = 1; orientation <= 8; ++orientation)
    names.push_back("orientation" + std::to_string(orientation));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const Bitmap bitmap = readJpeg(files.file(name + ".jpg"));
    const auto reference = files.raw(name);
    ASSERT_EQ(bitmap.width(), reference.width);
    ASSERT_EQ(bitmap.height(), reference.height);
    EXPECT_EQ(bitmap.format(), name.starts_with("grey") ? PixelFormat::Indexed8 : PixelFormat::Rgb24);
    EXPECT_LE(largestDifference(bitmap, reference), 1);
  }
}

TEST(JpegReader, CmykInksBecomeTheirColours) {
  const test::ForeignPictures files(kPilJpegs);
  ASSERT_TRUE(files.ok());
  const Bitmap bitmap = readJpeg(files.file("cmyk.jpg"));
  ASSERT_EQ(bitmap.format(), PixelFormat::Rgb24);
  const PackedColor expected[] = {test::kWhite, packColor(0, 255, 255), packColor(255, 0, 255),
                                  packColor(255, 255, 0), test::kBlack};
  for (int block = 0; block < 5; ++block) {
    const PackedColor got = bitmap.pixel(block * 16 + 8, 8);
    SCOPED_TRACE(block);
    EXPECT_NEAR(redOf(got), redOf(expected[block]), 3);
    EXPECT_NEAR(greenOf(got), greenOf(expected[block]), 3);
    EXPECT_NEAR(blueOf(got), blueOf(expected[block]), 3);
  }
}

// An EXIF block (the TIFF part) holding one Orientation entry.
Bytes exifBlock(bool bigEndian, std::uint16_t type, std::uint32_t count, std::uint16_t value) {
  Bytes block;
  auto u16 = [&](unsigned v) {
    if (bigEndian)
      block.insert(block.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
    else
      block.insert(block.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
  };
  auto u32 = [&](std::uint32_t v) {
    if (bigEndian) {
      u16(v >> 16);
      u16(v & 0xFFFF);
    } else {
      u16(v & 0xFFFF);
      u16(v >> 16);
    }
  };
  block.insert(block.end(), bigEndian ? std::initializer_list<std::uint8_t>{'M', 'M'}
                                      : std::initializer_list<std::uint8_t>{'I', 'I'});
  u16(42);
  u32(8);
  u16(2);  // two entries: another tag first
  u16(0x010F), u16(2), u32(4), u32(0);
  u16(0x0112), u16(type), u32(count), u16(value), u16(0);
  u32(0);
  return block;
}

TEST(ExifOrientation, ReadsTheTagInBothByteOrdersAndIgnoresWhatItCannotTrust) {
  for (const bool bigEndian : {false, true}) {
    for (std::uint16_t orientation = 1; orientation <= 8; ++orientation) {
      EXPECT_EQ(exifOrientation(exifBlock(bigEndian, 3, 1, orientation)), orientation);
    }
    EXPECT_EQ(exifOrientation(exifBlock(bigEndian, 3, 1, 0)), kUpright);
    EXPECT_EQ(exifOrientation(exifBlock(bigEndian, 3, 1, 9)), kUpright);
    EXPECT_EQ(exifOrientation(exifBlock(bigEndian, 4, 1, 6)), kUpright);  // not a SHORT
    const Bytes whole = exifBlock(bigEndian, 3, 1, 6);
    for (std::size_t cut = 0; cut < whole.size() - 4; ++cut) {
      EXPECT_EQ(exifOrientation(std::span(whole).first(cut)), kUpright) << cut;
    }
  }
  Bytes farAway = exifBlock(false, 3, 1, 6);
  farAway[4] = 0xF0, farAway[7] = 0xFF;  // the directory's offset points past the block
  EXPECT_EQ(exifOrientation(farAway), kUpright);
}

TEST(Orientation, EachOrientationPutsTheStoredCornersWhereTheyBelong) {
  // Stored 3 x 2:  A B C
  //                D E F
  Bitmap stored(3, 2, PixelFormat::Rgb24);
  const PackedColor a = packColor(1, 0, 0), b = packColor(2, 0, 0), c = packColor(3, 0, 0),
                    d = packColor(4, 0, 0), e = packColor(5, 0, 0), f = packColor(6, 0, 0);
  const PackedColor grid[2][3] = {{a, b, c}, {d, e, f}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) stored.setPixel(x, y, grid[y][x]);
  const std::vector<std::vector<PackedColor>> upright = {
      {a, b, c, d, e, f}, {c, b, a, f, e, d}, {f, e, d, c, b, a}, {d, e, f, a, b, c},
      {a, d, b, e, c, f}, {d, a, e, b, f, c}, {f, c, e, b, d, a}, {c, f, b, e, a, d},
  };
  for (int orientation = 1; orientation <= 8; ++orientation) {
    const Bitmap turned = orientedBitmap(stored, orientation);
    EXPECT_EQ(turned.width(), orientation >= 5 ? 2 : 3) << orientation;
    EXPECT_EQ(test::allPixels(turned), upright[std::size_t(orientation - 1)]) << orientation;
  }
  Bitmap packed(3, 2, PixelFormat::Indexed1, {test::kBlack, test::kWhite});
  packed.setPixel(2, 0, test::kWhite);
  EXPECT_EQ(test::allPixels(orientedBitmap(packed, 6)),
            (std::vector<PackedColor>{test::kBlack, test::kBlack, test::kBlack, test::kBlack, test::kBlack,
                                      test::kWhite}));
}

ErrorKind readFailure(const Bytes& file) {
  try {
    readJpeg(file);
  } catch (const Error& error) {
    if (error.kind() == ErrorKind::PictureNotValid) {
      EXPECT_STREQ(error.what(), "JPEG image is not valid");
    }
    return error.kind();
  }
  ADD_FAILURE() << "read without an error";
  return ErrorKind::OutOfMemory;
}

// The file with another size in its frame header.
Bytes withFrameSize(Bytes file, unsigned width, unsigned height) {
  for (std::size_t i = 2; i + 9 < file.size(); ++i) {
    if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2)) {
      file[i + 5] = std::uint8_t(height >> 8), file[i + 6] = std::uint8_t(height);
      file[i + 7] = std::uint8_t(width >> 8), file[i + 8] = std::uint8_t(width);
      return file;
    }
  }
  ADD_FAILURE() << "no frame header";
  return file;
}

TEST(JpegReader, DamagedTruncatedAndOversizedFilesAreRefused) {
  const Bytes good = writeJpeg(smoothColour(64, 48), {});
  ASSERT_EQ(readJpeg(good).width(), 64);
  for (const std::size_t length : {std::size_t(0), std::size_t(2), std::size_t(3), std::size_t(100),
                                   good.size() / 2, good.size() - 10}) {
    EXPECT_EQ(readFailure(Bytes(good.begin(), good.begin() + std::ptrdiff_t(length))),
              ErrorKind::PictureNotValid)
        << length;
  }
  EXPECT_EQ(readFailure(Bytes{0xFF, 0xD8, 0xFF, 0xD9}), ErrorKind::PictureNotValid);
  EXPECT_EQ(readFailure(withFrameSize(good, 0, 48)), ErrorKind::PictureNotValid);
  EXPECT_EQ(readFailure(withFrameSize(good, 60000, 60000)), ErrorKind::PictureTooLarge);
  // Within the limits, with far too little data for its size.
  EXPECT_EQ(readFailure(withFrameSize(good, 4000, 3000)), ErrorKind::PictureNotValid);
}

}  // namespace
}  // namespace gradbin
