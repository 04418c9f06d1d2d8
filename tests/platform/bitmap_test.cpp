#include "platform/bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "platform/error.h"

namespace gradbin {
namespace {

const std::vector<PackedColor> kFourGreys = {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF};

TEST(Bitmap, PackedColorIsRedInTheLowByte) {
  EXPECT_EQ(packColor(0x56, 0x34, 0x12), 0x00123456u);
  EXPECT_EQ(redOf(0x00123456), 0x56);
  EXPECT_EQ(greenOf(0x00123456), 0x34);
  EXPECT_EQ(blueOf(0x00123456), 0x12);
}

TEST(Bitmap, TrueColourFormatsStoreExactly) {
  for (PixelFormat format : {PixelFormat::Rgb24, PixelFormat::Rgb32}) {
    Bitmap b(5, 3, format);
    b.setPixel(4, 2, 0x00123456);
    b.setPixel(0, 0, 0x00FFFFFF);
    EXPECT_EQ(b.pixel(4, 2), 0x00123456u);
    EXPECT_EQ(b.pixel(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(b.pixel(1, 1), 0u);
  }
  Bitmap b(2, 1, PixelFormat::Rgb24);
  b.setPixel(1, 0, 0x00123456);
  const std::uint8_t expected[] = {0, 0, 0, 0x12, 0x34, 0x56};
  EXPECT_EQ(std::memcmp(b.row(0), expected, 6), 0) << "rows hold B, G, R";
}

TEST(Bitmap, RowsArePaddedToFourBytes) {
  EXPECT_EQ(Bitmap(1, 1, PixelFormat::Rgb24).rowStride(), 4u);
  EXPECT_EQ(Bitmap(5, 1, PixelFormat::Rgb24).rowStride(), 16u);
  EXPECT_EQ(Bitmap(33, 1, PixelFormat::Indexed1).rowStride(), 8u);
  EXPECT_EQ(Bitmap(9, 1, PixelFormat::Indexed4).rowStride(), 8u);
  EXPECT_EQ(Bitmap(3, 1, PixelFormat::BitFields16).rowStride(), 8u);
}

TEST(Bitmap, OutsideReadsZeroAndWritesNothing) {
  Bitmap b(2, 2, PixelFormat::Rgb24);
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {INT32_MIN, INT32_MAX}}) {
    b.setPixel(x, y, 0xFFFFFF);
    EXPECT_EQ(b.pixel(x, y), 0u);
  }
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(b.pixel(x, y), 0u);
}

TEST(Bitmap, IndexedWritesTakeTheNearestTableColour) {
  for (PixelFormat format : {PixelFormat::Indexed4, PixelFormat::Indexed8}) {
    Bitmap b(3, 1, format, kFourGreys);
    b.setPixel(0, 0, 0x505050);  // nearest 0x555555
    b.setPixel(1, 0, 0x0000FF);  // red 255: distance 65025 to black, 0x555555 is nearer
    b.setPixel(2, 0, 0xF0F0F0);
    EXPECT_EQ(b.pixel(0, 0), 0x555555u);
    EXPECT_EQ(b.pixel(1, 0), 0x555555u);
    EXPECT_EQ(b.pixel(2, 0), 0xFFFFFFu);
  }
}

TEST(Bitmap, NearestColourTieGoesToTheLowestIndex) {
  // 0x808080 is equally far from 0x7F7F7F... use an exact tie: 10 between 0 and 20.
  Bitmap b(1, 1, PixelFormat::Indexed8, {0x000014, 0x000000});
  b.setPixel(0, 0, 0x00000A);
  EXPECT_EQ(b.pixel(0, 0), 0x000014u);
  EXPECT_EQ(b.row(0)[0], 0);
}

TEST(Bitmap, IndexedFormatsUseOnlyTheirIndexRange) {
  // A one-bit picture with an oversized table must not store index 2.
  Bitmap b(8, 1, PixelFormat::Indexed1, {0x000000, 0xFFFFFF, 0x0000FF});
  b.setPixel(3, 0, 0x0000FF);
  EXPECT_EQ(b.pixel(3, 0), 0x000000u);  // red is nearer black than white
  b.setPixel(4, 0, 0xFFFFFF);
  EXPECT_EQ(b.row(0)[0], 0x08);
}

TEST(Bitmap, ShortTableReadsMissingEntriesAsBlack) {
  Bitmap b(2, 1, PixelFormat::Indexed8, {0x112233});
  b.mutableRow(0)[1] = 200;
  EXPECT_EQ(b.pixel(0, 0), 0x112233u);
  EXPECT_EQ(b.pixel(1, 0), 0u);
}

TEST(Bitmap, SixteenBitsDropTheLowBits) {
  Bitmap b555(1, 1, PixelFormat::BitFields16, {}, kMasks555);
  b555.setPixel(0, 0, packColor(0xFF, 0x87, 0x0F));
  EXPECT_EQ(b555.pixel(0, 0), packColor(0xFF, 0x84, 0x08));
  EXPECT_EQ(b555.nearestStorable(packColor(0xFF, 0x87, 0x0F)), packColor(0xFF, 0x84, 0x08));

  Bitmap b565(1, 1, PixelFormat::BitFields16, {}, ChannelMasks{0xF800, 0x07E0, 0x001F});
  b565.setPixel(0, 0, packColor(0x13, 0x87, 0xFF));
  EXPECT_EQ(b565.pixel(0, 0), packColor(0x10, 0x86, 0xFF));
  const std::uint16_t stored = std::uint16_t(b565.row(0)[0] | (b565.row(0)[1] << 8));
  EXPECT_EQ(stored, (0x13 >> 3) << 11 | (0x87 >> 2) << 5 | 0x1F);
}

TEST(Bitmap, BitFieldWritesAreStableUnderReadBack) {
  const ChannelMasks masks[] = {kMasks555, {0xF800, 0x07E0, 0x001F}, {0x0F00, 0x00F0, 0x000F}};
  for (const ChannelMasks& m : masks) {
    Bitmap b(1, 1, PixelFormat::BitFields16, {}, m);
    for (int level = 0; level < 256; level += 3) {
      b.setPixel(0, 0, packColor(level, 255 - level, level / 2));
      const PackedColor once = b.pixel(0, 0);
      b.setPixel(0, 0, once);
      EXPECT_EQ(b.pixel(0, 0), once);
    }
  }
  Bitmap wide(1, 1, PixelFormat::BitFields32, {}, ChannelMasks{0x3FF00000, 0x000FFC00, 0x000003FF});
  wide.setPixel(0, 0, 0x00123456);
  EXPECT_EQ(wide.pixel(0, 0), 0x00123456u);
}

TEST(Bitmap, WritesForgetTheFileBytes) {
  Bitmap b(1, 1, PixelFormat::Rgb24);
  b.origin().originalBytes = {1, 2, 3};
  std::ignore = b.row(0);
  EXPECT_FALSE(b.origin().originalBytes.empty()) << "reading is not a change";
  b.setPixel(0, 0, 1);
  EXPECT_TRUE(b.origin().originalBytes.empty());
}

TEST(Bitmap, RefusesSizesThatCannotBeHeld) {
  EXPECT_THROW(Bitmap(-1, 1, PixelFormat::Rgb24), Error);
  try {
    Bitmap(INT32_MAX, INT32_MAX, PixelFormat::Rgb32);
    FAIL();
  } catch (const Error& e) {
    EXPECT_TRUE(e.kind() == ErrorKind::OutOfMemory || e.kind() == ErrorKind::PictureTooLarge);
  }
}

}  // namespace
}  // namespace gradbin
