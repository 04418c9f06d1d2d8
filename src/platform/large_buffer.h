#pragma once

#include <cstddef>
#include <cstdint>

namespace gradbin {

// A zero-filled block of bytes for pictures and grids. Large blocks come
// straight from the kernel with transparent huge pages advised: on these
// machines the first touch of each fresh 4 KiB page dominates the cost of a
// new picture-sized buffer, and 2 MiB pages cut the number of faults 512-fold.
class LargeBuffer {
 public:
  LargeBuffer() = default;
  // Throws Error(OutOfMemory) when the block cannot be had.
  explicit LargeBuffer(std::size_t size);
  ~LargeBuffer();

  LargeBuffer(const LargeBuffer& other);
  LargeBuffer& operator=(const LargeBuffer& other);
  LargeBuffer(LargeBuffer&& other) noexcept;
  LargeBuffer& operator=(LargeBuffer&& other) noexcept;

  std::uint8_t* data() noexcept { return data_; }
  const std::uint8_t* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }

 private:
  void release() noexcept;

  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
};

}  // namespace gradbin
