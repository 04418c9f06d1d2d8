#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/large_buffer.h"

namespace gradbin {

// One pixel of the grid as the commands define it: three signed 32-bit
// channels. Each holds 0..255 between commands, which is why the grid keeps
// them as bytes.
struct PixelRec {
  std::int32_t R;
  std::int32_t G;
  std::int32_t B;
};

// The grid keeps a pixel as three bytes in the order of a 24-bit picture's
// row, blue first, so that such rows load and store as plain copies.
constexpr int kGridPixelBytes = 3;
constexpr int kBlueByte = 0;
constexpr int kGreenByte = 1;
constexpr int kRedByte = 2;
// Vector kernels read up to this many bytes past the last value they use;
// every buffer they read has that much room after its end.
constexpr std::size_t kVectorReadPast = 16;

// A pixel of a grid, read as a PixelRec and written from one whose channels
// are levels 0..255 (each is stored in its byte).
class PixelRef {
 public:
  explicit PixelRef(std::uint8_t* bytes) noexcept
      : B(bytes[kBlueByte]), G(bytes[kGreenByte]), R(bytes[kRedByte]) {}
  PixelRef(const PixelRef&) = default;

  operator PixelRec() const noexcept { return PixelRec{R, G, B}; }
  const PixelRef& operator=(const PixelRec& p) const noexcept {
    R = static_cast<std::uint8_t>(p.R);
    G = static_cast<std::uint8_t>(p.G);
    B = static_cast<std::uint8_t>(p.B);
    return *this;
  }
  const PixelRef& operator=(const PixelRef& other) const noexcept { return *this = PixelRec(other); }

  std::uint8_t& B;
  std::uint8_t& G;
  std::uint8_t& R;
};

// A row of a grid: [x] gives the pixel, bytes() the row's 3 * width bytes.
template <typename Byte>
class GridRow {
 public:
  explicit GridRow(Byte* bytes) noexcept : bytes_(bytes) {}
  Byte* bytes() const noexcept { return bytes_; }
  auto operator[](int x) const noexcept {
    Byte* pixel = bytes_ + std::size_t(x) * kGridPixelBytes;
    if constexpr (std::is_const_v<Byte>) {
      return PixelRec{pixel[kRedByte], pixel[kGreenByte], pixel[kBlueByte]};
    } else {
      return PixelRef(pixel);
    }
  }

 private:
  Byte* bytes_;
};

// ImageHeight rows of ImageWidth pixels, indexed [row][column], row 0 at the
// top, in one contiguous block of bytes (rows follow each other without
// padding), with kVectorReadPast bytes of room after the last row. Every
// byte reads 0 until the first load transfer fills the grid.
class PixelGrid {
 public:
  PixelGrid() = default;
  // Throws Error(OutOfMemory) when the block cannot be had.
  PixelGrid(int width, int height);

  int width() const noexcept { return width_; }
  int height() const noexcept { return height_; }
  std::size_t size() const noexcept { return std::size_t(width_) * std::size_t(height_); }
  std::size_t rowBytes() const noexcept { return std::size_t(width_) * kGridPixelBytes; }

  std::uint8_t* row(int y) noexcept { return bytes_.data() + std::size_t(y) * rowBytes(); }
  const std::uint8_t* row(int y) const noexcept { return bytes_.data() + std::size_t(y) * rowBytes(); }
  GridRow<std::uint8_t> operator[](int y) noexcept { return GridRow<std::uint8_t>(row(y)); }
  GridRow<const std::uint8_t> operator[](int y) const noexcept { return GridRow<const std::uint8_t>(row(y)); }

 private:
  int width_ = 0;
  int height_ = 0;
  LargeBuffer bytes_;
};

}  // namespace gradbin
