// TIFF files made by other programs (PIL, libtiff's tools) or byte by byte
// read into the pixel format that keeps what they hold, with their pixels.

#include <gtest/gtest.h>

#include "picture_tools_test_support.h"
#include "platform/picture_formats.h"
#include "tiff_test_files.h"

namespace gradbin {
namespace {

using test::Bytes;
using test::kBlack;
using test::kWhite;
using test::stripEntries;

constexpr int kWidth = 41, kHeight = 29;  // strips and tiles end inside the picture

class TiffReader : public ::testing::Test {
 protected:
  Bitmap read(const std::string& name) const { return readTiff(test::readFileBytes(folder_ / name)); }
  void make(const std::string& python) const { ASSERT_TRUE(test::runPython(folder_, python)); }
  void tiffcp(const std::string& arguments) const {
    ASSERT_TRUE(test::runCommand("cd '" + (folder_ / "") + "' && tiffcp " + arguments));
  }

  test::ScratchFolder folder_;
};

// Grey levels and black-and-white dots both sides compute.
constexpr const char* kGreyPython = "(x * 13 + y * 19) % 256";
int greyLevel(int x, int y) { return (x * 13 + y * 19) % 256; }
constexpr const char* kDotPython = "0 if (x * y + x) % 3 == 0 else 255";
PackedColor dotColour(int x, int y) { return (x * y + x) % 3 == 0 ? kBlack : kWhite; }

template <typename Colour>
Bitmap expected(Colour colour) {
  Bitmap bitmap(kWidth, kHeight, PixelFormat::Rgb24);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) bitmap.setPixel(x, y, colour(x, y));
  }
  return bitmap;
}

const Bitmap kPattern = test::patternBitmap(kWidth, kHeight);
const Bitmap kGrey =
    expected([](int x, int y) { return packColor(greyLevel(x, y), greyLevel(x, y), greyLevel(x, y)); });
const Bitmap kDots = expected(dotColour);

std::string pythonPicture(const char* mode, const char* expression) {
  return "image = Image.new('" + std::string(mode) + "', (" + std::to_string(kWidth) + ", " +
         std::to_string(kHeight) + "))\nimage.putdata([" + expression +
         " for y in range(image.height) for x in range(image.width)])\n";
}

TEST_F(TiffReader, ColourInEachCompression) {
  make(test::pythonPattern(kWidth, kHeight) +
       "for c in ('raw', 'tiff_lzw', 'packbits', 'tiff_adobe_deflate'): image.save(c + '.tif', "
       "compression=c)\n");
  for (const char* name : {"raw.tif", "tiff_lzw.tif", "packbits.tif", "tiff_adobe_deflate.tif"}) {
    const Bitmap picture = read(name);
    EXPECT_EQ(picture.format(), PixelFormat::Rgb24) << name;
    EXPECT_TRUE(test::samePixels(picture, kPattern)) << name;
  }
}

TEST_F(TiffReader, StripsAndTilesOfColourGreyAndBlackAndWhite) {
  make(test::pythonPattern(kWidth, kHeight) + "image.save('colour.tif')\n" + pythonPicture("L", kGreyPython) +
       "image.save('grey.tif')\n" + pythonPicture("L", kDotPython) + "image.convert('1').save('dots.tif')\n");
  const struct {
    const char* name;
    const Bitmap& pixels;
    PixelFormat format;
  } pictures[] = {{"colour", kPattern, PixelFormat::Rgb24},
                  {"grey", kGrey, PixelFormat::Indexed8},
                  {"dots", kDots, PixelFormat::Indexed1}};
  for (const auto& picture : pictures) {
    const std::string name = picture.name;
    tiffcp("-r 5 -c lzw " + name + ".tif " + name + "-strips.tif");
    tiffcp("-t -w 16 -l 16 -c packbits " + name + ".tif " + name + "-tiles.tif");
    for (const std::string& file : {name + "-strips.tif", name + "-tiles.tif"}) {
      const Bitmap read = this->read(file);
      EXPECT_EQ(read.format(), picture.format) << file;
      EXPECT_TRUE(test::samePixels(read, picture.pixels)) << file;
    }
  }
}

TEST_F(TiffReader, BlackAndWhiteInEachFaxAndRunLengthCoding) {
  make(pythonPicture("L", kDotPython) + "image.convert('1').save('dots.tif')\n");
  for (const char* coding : {"packbits", "g3", "g3:2d", "g4"}) {
    tiffcp(std::string("-c ") + coding + " dots.tif coded.tif");
    const Bitmap picture = read("coded.tif");
    EXPECT_EQ(picture.format(), PixelFormat::Indexed1) << coding;
    EXPECT_TRUE(test::samePixels(picture, kDots)) << coding;
  }
}

TEST(TiffBytes, MinIsWhiteReadsZeroAsWhite) {
  constexpr std::uint16_t kMinIsWhite = 0;
  // Ten 1-bit pixels a row: 1 0 1 0 0 0 0 0 | 0 1, then their opposite.
  const Bitmap bits =
      readTiff(test::buildTiff(stripEntries(10, 2, 1, 1, kMinIsWhite), {0xA0, 0x40, 0x5F, 0xC0}));
  EXPECT_EQ(bits.format(), PixelFormat::Indexed1);
  EXPECT_EQ(bits.pixel(0, 0), kBlack);
  EXPECT_EQ(bits.pixel(1, 0), kWhite);
  EXPECT_EQ(bits.pixel(9, 0), kBlack);
  EXPECT_EQ(bits.pixel(0, 1), kWhite);
  EXPECT_EQ(bits.pixel(8, 1), kBlack);

  const Bitmap levels = readTiff(test::buildTiff(stripEntries(3, 1, 8, 1, kMinIsWhite), {0, 100, 255}));
  EXPECT_EQ(levels.format(), PixelFormat::Indexed8);
  EXPECT_EQ(levels.pixel(0, 0), kWhite);
  EXPECT_EQ(levels.pixel(1, 0), packColor(155, 155, 155));
  EXPECT_EQ(levels.pixel(2, 0), kBlack);
}

// 16-bit samples are rounded to the nearest 8-bit level: 257 k + 128 is just
// below k + 1/2, 257 k + 129 just above.
TEST(TiffBytes, SixteenBitSamplesAreRounded) {
  constexpr std::uint16_t kRgb = 2, kMinIsBlack = 1;
  const std::vector<std::uint16_t> samples{257 * 100 + 128, 257 * 100 + 129, 65535, 0, 1, 257 * 7};
  for (const bool bigEndian : {false, true}) {
    Bytes pixels;
    for (const std::uint16_t sample : samples) {
      pixels.push_back(std::uint8_t(bigEndian ? sample >> 8 : sample));
      pixels.push_back(std::uint8_t(bigEndian ? sample : sample >> 8));
    }
    const Bitmap colour = readTiff(test::buildTiff(stripEntries(2, 1, 16, 3, kRgb), pixels, bigEndian));
    EXPECT_EQ(colour.format(), PixelFormat::Rgb24);
    EXPECT_EQ(colour.pixel(0, 0), packColor(100, 101, 255)) << bigEndian;
    EXPECT_EQ(colour.pixel(1, 0), packColor(0, 0, 7)) << bigEndian;
    const Bitmap grey = readTiff(test::buildTiff(stripEntries(6, 1, 16, 1, kMinIsBlack), pixels, bigEndian));
    EXPECT_EQ(grey.format(), PixelFormat::Indexed8);
    EXPECT_EQ(grey.pixel(0, 0), packColor(100, 100, 100)) << bigEndian;
    EXPECT_EQ(grey.pixel(1, 0), packColor(101, 101, 101)) << bigEndian;
  }
}

TEST_F(TiffReader, GreyAndPaletteStayIndexed) {
  make(pythonPicture("L", kGreyPython) + "image.save('grey.tif', compression='tiff_lzw')\n" +
       pythonPicture("P", "(x + y) % 7") +
       "image.putpalette([v for i in range(7) for v in (i * 40, 255 - i * 30, i * i)])\n"
       "image.save('palette.tif')\n");
  const Bitmap grey = read("grey.tif");
  EXPECT_EQ(grey.format(), PixelFormat::Indexed8);
  EXPECT_TRUE(test::samePixels(grey, kGrey));
  const Bitmap palette = read("palette.tif");
  EXPECT_TRUE(isIndexed(palette.format()));
  EXPECT_TRUE(test::samePixels(palette, expected([](int x, int y) {
                                 const int i = (x + y) % 7;
                                 return packColor(i * 40, 255 - i * 30, i * i);
                               })));
}

// Straight alpha: colour * alpha + white * (1 - alpha), rounded.
int overWhite(int colour, int alpha) { return (colour * alpha + 255 * (255 - alpha) + 127) / 255; }
int alphaAt(int x, int y) { return (x * 29 + y * 3) % 256; }

TEST_F(TiffReader, AlphaIsFlattenedOntoWhite) {
  make(test::pythonPattern(kWidth, kHeight) +
       "image.putalpha(Image.new('L', image.size))\n"
       "image.putdata([(*image.getpixel((x, y))[:3], (x * 29 + y * 3) % 256)"
       " for y in range(image.height) for x in range(image.width)])\n"
       "image.save('rgba.tif', compression='tiff_lzw')\n" +
       pythonPicture("LA", "((x * 13 + y * 19) % 256, (x * 29 + y * 3) % 256)") + "image.save('la.tif')\n");
  const Bitmap colour = read("rgba.tif");
  EXPECT_EQ(colour.format(), PixelFormat::Rgb24);
  EXPECT_TRUE(test::samePixels(colour, expected([](int x, int y) {
                                 const PackedColor c = test::patternColour(x, y);
                                 const int a = alphaAt(x, y);
                                 return packColor(overWhite(redOf(c), a), overWhite(greenOf(c), a),
                                                  overWhite(blueOf(c), a));
                               })));
  const Bitmap grey = read("la.tif");
  EXPECT_EQ(grey.format(), PixelFormat::Indexed8);
  EXPECT_TRUE(test::samePixels(grey, expected([](int x, int y) {
                                 const int level = overWhite(greyLevel(x, y), alphaAt(x, y));
                                 return packColor(level, level, level);
                               })));
}

TEST(TiffBytes, AssociatedAlphaIsAddedToWhite) {
  constexpr std::uint16_t kRgb = 2, kExtraSamples = 338, kAssociated = 1;
  auto entries = stripEntries(2, 1, 8, 4, kRgb);
  entries.push_back({kExtraSamples, test::kTiffShort, {kAssociated}});
  // Premultiplied: half-transparent red, and fully transparent.
  const Bitmap picture = readTiff(test::buildTiff(entries, {128, 0, 0, 128, 0, 0, 0, 0}));
  EXPECT_EQ(picture.pixel(0, 0), packColor(255, 127, 127));
  EXPECT_EQ(picture.pixel(1, 0), kWhite);
}

TEST_F(TiffReader, OnlyTheFirstPageIsRead) {
  make(pythonPicture("L", kGreyPython) + "image.save('grey.tif')\n" + test::pythonPattern(kWidth, kHeight) +
       "image.save('colour.tif')\n");
  tiffcp("grey.tif colour.tif pages.tif");
  EXPECT_TRUE(test::samePixels(read("pages.tif"), kGrey));
}

// Layouts our row loops leave to libtiff's RGBA conversion.
TEST_F(TiffReader, CmykSeparatePlanesAndJpegComeOutInColour) {
  make(test::pythonPattern(kWidth, kHeight) +
       "image.save('colour.tif')\n"
       "image.convert('CMYK').save('cmyk.tif')\n"
       "image.putdata([(x * 4, y * 6, 128) for y in range(image.height) for x in range(image.width)])\n"
       "image.save('smooth.tif')\n");
  tiffcp("-p separate colour.tif planes.tif");
  tiffcp("-c jpeg:90 smooth.tif jpeg.tif");
  for (const char* name : {"cmyk.tif", "planes.tif"}) {
    const Bitmap picture = read(name);
    EXPECT_EQ(picture.format(), PixelFormat::Rgb24) << name;
    EXPECT_TRUE(test::samePixels(picture, kPattern)) << name;
  }
  const Bitmap smooth = expected([](int x, int y) { return packColor(x * 4, y * 6, 128); });
  EXPECT_LE(test::largestDifference(read("jpeg.tif"), smooth), 8);
}

}  // namespace
}  // namespace gradbin
