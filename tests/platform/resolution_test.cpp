#include <gtest/gtest.h>

#include "bmp_test_files.h"
#include "platform/bmp_codec.h"
#include "platform/orientation.h"
#include "platform/picture_file.h"
#include "tiff_test_files.h"

namespace gradbin {
namespace {

using test::Bytes;

Bitmap greyPicture(Resolution resolution) {
  Bitmap bitmap(6, 4, PixelFormat::Rgb24);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) bitmap.setPixel(x, y, packColor(x * 40, y * 60, 200));
  bitmap.setResolution(resolution);
  return bitmap;
}

// Files store dots per metre, per centimetre or whole dots per inch: a
// hundredth of a dot is all the round trip may lose.
void expectResolution(const Resolution& actual, const Resolution& expected) {
  EXPECT_NEAR(actual.x, expected.x, 0.0127);
  EXPECT_NEAR(actual.y, expected.y, 0.0127);
}

TEST(Resolution, EveryFormatKeepsItThroughWritingAndReading) {
  const Resolution resolutions[] = {{72, 72}, {300, 300}, {600, 600}, {300, 150}};
  for (const PictureFormatInfo& format : pictureFormats()) {
    if (format.format == PictureFormat::Pnm) {
      // Portable maps have no field for it.
      EXPECT_FALSE(readPicture(encodePicture(greyPicture({300, 300}), format.format)).resolution().known());
      continue;
    }
    for (const Resolution& resolution : resolutions) {
      SCOPED_TRACE(::testing::Message() << format.name << " " << resolution.x << "x" << resolution.y);
      const Bitmap back = readPicture(encodePicture(greyPicture(resolution), format.format));
      expectResolution(back.resolution(), resolution);
    }
    SCOPED_TRACE(format.name);
    const Resolution unknownBack = readPicture(encodePicture(greyPicture({}), format.format)).resolution();
    if (format.format == PictureFormat::Pdf) {
      // A page always has a size: a picture of no resolution is placed a
      // pixel a point, and reads back so.
      expectResolution(unknownBack, {72, 72});
    } else {
      EXPECT_FALSE(unknownBack.known());
    }
  }
}

TEST(Resolution, KeptByTheOneBitAndCompactForms) {
  Bitmap page(9, 3, PixelFormat::Rgb24);
  for (int x = 0; x < 9; ++x) page.setPixel(x, 1, packColor(255, 255, 255));
  page.setResolution({600, 600});
  for (const PictureFormat format : {PictureFormat::Bmp, PictureFormat::Png, PictureFormat::Tiff}) {
    SCOPED_TRACE(formatInfo(format).name);
    SaveOptions bilevel;
    bilevel.bilevel = true;
    expectResolution(readPicture(encodePicture(page, format, bilevel)).resolution(), {600, 600});
  }
}

// A BMP written back unchanged says the resolution it said, to the byte.
TEST(Resolution, BmpPixelsPerMetreSurviveAReSave) {
  test::BmpFileLayout layout;
  layout.width = 2;
  layout.height = 1;
  layout.rows = {Bytes{1, 2, 3, 4, 5, 6}};
  Bytes file = test::buildBmp(layout);
  // The image size as our writer gives it, and two resolutions.
  for (const auto& [offset, value] : {std::pair{34u, 8u}, std::pair{38u, 11811u}, std::pair{42u, 3780u}}) {
    for (int i = 0; i < 4; ++i) file[offset + i] = std::uint8_t(value >> (8 * i));
  }
  const Bitmap bitmap = readBmp(file);
  expectResolution(bitmap.resolution(), {300, 96.012});
  EXPECT_EQ(writeBmp(bitmap), file);
}

TEST(Resolution, ReadFromAnExifBlockInInchesOrCentimetres) {
  const Bytes inches = exifBlockWithResolution({300, 200.5});
  expectResolution(exifResolution(inches), {300, 200.5});
  Bytes centimetres = inches;
  // The unit is the third entry's value: 3 for centimetres.
  centimetres[8 + 2 + 2 * 12 + 8] = 3;
  expectResolution(exifResolution(centimetres), {300 * 2.54, 200.5 * 2.54});
  EXPECT_FALSE(exifResolution(Bytes(inches.begin(), inches.begin() + 40)).known());  // rationals cut off
  EXPECT_TRUE(exifBlockWithResolution({}).empty());
}

// A TIFF whose rows are stored turned left reads upright, as a JPEG with
// the same EXIF orientation does.
TEST(Resolution, TiffOrientationIsAppliedOnReading) {
  using namespace test;
  constexpr std::uint16_t kOrientationTag = 274;
  constexpr std::uint32_t kTurnedRight = 6;
  std::vector<TiffEntry> entries = stripEntries(3, 2, 8, 1, 1);
  entries.push_back({kOrientationTag, kTiffShort, {kTurnedRight}});
  const Bitmap upright = readPicture(buildTiff(entries, Bytes{10, 20, 30, 40, 50, 60}));
  ASSERT_EQ(upright.width(), 2);
  ASSERT_EQ(upright.height(), 3);
  // Stored rows 10 20 30 / 40 50 60, turned a quarter to the right.
  const int expected[3][2] = {{40, 10}, {50, 20}, {60, 30}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(redOf(upright.pixel(x, y)), expected[y][x]) << x << "," << y;
}

TEST(Resolution, TurningAQuarterSwapsTheTwoAxes) {
  const Bitmap turned = orientedBitmap(greyPicture({300, 150}), 6);
  EXPECT_EQ(turned.resolution(), (Resolution{150, 300}));
  EXPECT_EQ(orientedBitmap(greyPicture({300, 150}), 3).resolution(), (Resolution{300, 150}));
}

}  // namespace
}  // namespace gradbin
