// TIFF files we write: every pixel format reads back with the same pixels,
// indexed pictures keep their format, and the file uses the compression and
// photometric meant for it.

#include <gtest/gtest.h>

#include <functional>

#include "picture_tools_test_support.h"
#include "platform/error.h"
#include "platform/picture_file.h"
#include "platform/picture_formats.h"

namespace gradbin {
namespace {

using test::kBlack;
using test::kBlue;
using test::kRed;
using test::kWhite;

std::vector<PackedColor> greyRamp(int count, bool whiteFirst = false) {
  std::vector<PackedColor> ramp;
  for (int i = 0; i < count; ++i) {
    const int level = (whiteFirst ? count - 1 - i : i) * 255 / (count - 1);
    ramp.push_back(packColor(level, level, level));
  }
  return ramp;
}

std::vector<PackedColor> someColours(int count) {
  std::vector<PackedColor> colours;
  for (int i = 0; i < count; ++i) colours.push_back(packColor(i * 37 % 256, 255 - i, i * 11 % 256));
  return colours;
}

// Odd sides: rows end inside a byte and strips inside the picture.
constexpr int kWidth = 37, kHeight = 23;

// A picture whose pixels cycle through its colour table.
Bitmap indexedPicture(PixelFormat format, std::vector<PackedColor> table) {
  Bitmap bitmap(kWidth, kHeight, format, table);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) bitmap.setPixel(x, y, table[std::size_t(x * 3 + y * 5) % table.size()]);
  }
  return bitmap;
}

struct WriteCase {
  const char* name;
  std::function<Bitmap()> picture;
  PixelFormat readBackAs;
  bool sameTable;             // the table comes back as it was
  const char* tiffinfoLines;  // lines tiffinfo prints for the file, '|' between them
};

const WriteCase kWriteCases[] = {
    {"colour", [] { return test::patternBitmap(kWidth, kHeight); }, PixelFormat::Rgb24, false,
     "LZW|Photometric Interpretation: RGB color|Predictor: horizontal differencing"},
    {"grey", [] { return indexedPicture(PixelFormat::Indexed8, greyRamp(256)); }, PixelFormat::Indexed8, true,
     "LZW|min-is-black|Predictor: horizontal differencing"},
    {"grey white first", [] { return indexedPicture(PixelFormat::Indexed8, greyRamp(256, true)); },
     PixelFormat::Indexed8, true, "LZW|min-is-white"},
    {"16 greys", [] { return indexedPicture(PixelFormat::Indexed4, greyRamp(16)); }, PixelFormat::Indexed4,
     true, "LZW|min-is-black"},
    {"palette of 200", [] { return indexedPicture(PixelFormat::Indexed8, someColours(200)); },
     PixelFormat::Indexed8, false, "LZW|palette color"},
    {"palette of 16", [] { return indexedPicture(PixelFormat::Indexed4, someColours(16)); },
     PixelFormat::Indexed4, true, "LZW|palette color"},
    {"black first",
     [] {
       return indexedPicture(PixelFormat::Indexed1, {kBlack, kWhite});
     },
     PixelFormat::Indexed1, true, "CCITT Group 4|min-is-black"},
    {"white first",
     [] {
       return indexedPicture(PixelFormat::Indexed1, {kWhite, kBlack});
     },
     PixelFormat::Indexed1, true, "CCITT Group 4|min-is-white"},
    {"two colours",
     [] {
       return indexedPicture(PixelFormat::Indexed1, {kRed, kBlue});
     },
     PixelFormat::Indexed1, true, "LZW|palette color"},
    {"32-bit", [] { return test::patternBitmap(kWidth, kHeight, PixelFormat::Rgb32); }, PixelFormat::Rgb24,
     false, "LZW|RGB color"},
    {"16-bit", [] { return test::patternBitmap(kWidth, kHeight, PixelFormat::BitFields16); },
     PixelFormat::Rgb24, false, "LZW|RGB color"},
};

// Whether tiffinfo's description of the file says each '|'-separated part.
::testing::AssertionResult describedAs(const test::ScratchFolder& folder, const std::string& file,
                                       const std::string& parts) {
  const std::string description = folder / "tiffinfo.txt";
  if (!test::runCommand("tiffinfo '" + file + "' >'" + description + "' 2>/dev/null")) {
    return ::testing::AssertionFailure() << "tiffinfo failed";
  }
  const auto bytes = test::readFileBytes(description);
  const std::string text(bytes.begin(), bytes.end());
  std::size_t start = 0;
  while (start <= parts.size()) {
    const std::size_t end = std::min(parts.find('|', start), parts.size());
    const std::string part = parts.substr(start, end - start);
    if (text.find(part) == std::string::npos) {
      return ::testing::AssertionFailure() << "tiffinfo does not say '" << part << "':\n" << text;
    }
    start = end + 1;
  }
  return ::testing::AssertionSuccess();
}

TEST(TiffWriter, EveryPixelFormatReadsBackAsItWas) {
  test::ScratchFolder folder;
  for (const WriteCase& c : kWriteCases) {
    SCOPED_TRACE(c.name);
    const Bitmap picture = c.picture();
    const std::vector<std::uint8_t> file = writeTiff(picture, {});
    const Bitmap again = readTiff(file);
    EXPECT_TRUE(test::samePixels(again, picture));
    EXPECT_EQ(again.format(), c.readBackAs);
    if (c.sameTable) {
      EXPECT_EQ(again.colorTable(), picture.colorTable());
    }
    test::writeFileBytes(folder / "written.tif", file);
    EXPECT_TRUE(describedAs(folder, folder / "written.tif", c.tiffinfoLines));
  }
}

TEST(TiffWriter, AOneBitFileIsAskedOfABlackAndWhitePictureOnly) {
  SaveOptions bilevel;
  bilevel.bilevel = true;
  const Bitmap page = indexedPicture(PixelFormat::Indexed1, {kWhite, kBlack});
  EXPECT_TRUE(test::samePixels(readTiff(writeTiff(page, bilevel)), page));
  for (const Bitmap& other : {indexedPicture(PixelFormat::Indexed1, {kRed, kBlack}),
                              indexedPicture(PixelFormat::Indexed8, greyRamp(256))}) {
    try {
      writeTiff(other, bilevel);
      ADD_FAILURE() << "written";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::NotBilevel);
    }
  }
}

TEST(TiffWriter, AnEmptyPictureIsNotWritten) { EXPECT_THROW(writeTiff(Bitmap(), {}), Error); }

// A page of text compresses well below its 1-bit size, and stays exact.
TEST(TiffWriter, APageOfTextShrinksWithGroup4) {
  Bitmap page(1700, 2200, PixelFormat::Indexed1, {kWhite, kBlack});
  // Lines of "letters": dark runs 7 pixels wide, 12 rows high, every fifth left out.
  for (int line = 100; line < 2100; line += 40) {
    for (int y = line; y < line + 12; ++y) {
      for (int x = 100; x < 1600; ++x) {
        if ((x / 7 + line / 40) % 5 != 0 && x % 7 < 5) page.setPixel(x, y, kBlack);
      }
    }
  }
  const std::vector<std::uint8_t> file = writeTiff(page, {});
  EXPECT_LT(file.size(), page.rowStride() * std::size_t(page.height()) / 8);
  EXPECT_TRUE(test::samePixels(readTiff(file), page));
}

// Large enough to be compressed and decoded in bands side by side (one a
// core, from 4 MiB each), strips and tiles both.
TEST(TiffWriter, ALargePictureGoesThroughInBands) {
  test::ScratchFolder folder;
  const Bitmap picture = test::patternBitmap(2000, 1500);
  const std::vector<std::uint8_t> file = writeTiff(picture, {});
  EXPECT_TRUE(test::samePixels(readTiff(file), picture));
  test::writeFileBytes(folder / "strips.tif", file);
  ASSERT_TRUE(test::runCommand("tiffcp -t -w 256 -l 64 '" + (folder / "strips.tif") + "' '" +
                               (folder / "tiles.tif") + "'"));
  EXPECT_TRUE(test::samePixels(readTiff(test::readFileBytes(folder / "tiles.tif")), picture));
}

TEST(TiffWriter, SavedAndLoadedByName) {
  test::ScratchFolder folder;
  const Bitmap picture = test::patternBitmap(kWidth, kHeight);
  for (const char* name : {"picture.tif", "picture.TIFF"}) {
    savePicture(picture, folder / name);
    EXPECT_TRUE(test::samePixels(loadPicture(folder / name), picture)) << name;
  }
}

}  // namespace
}  // namespace gradbin
