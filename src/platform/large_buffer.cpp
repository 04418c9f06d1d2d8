#include "platform/large_buffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/error.h"

namespace gradbin {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a block is an ordinary allocation: huge pages would waste more
// than they save.
constexpr std::size_t kMapThreshold = kHugePage;

}  // namespace

LargeBuffer::LargeBuffer(std::size_t size) : size_(size) {
  if (size == 0) return;
  if (size >= kMapThreshold) {
    // Anonymous mappings arrive zero-filled, page by page on first touch.
    void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw Error(ErrorKind::OutOfMemory);
    ::madvise(block, size, MADV_HUGEPAGE);
    data_ = static_cast<std::uint8_t*>(block);
    mapped_ = true;
    return;
  }
  data_ = static_cast<std::uint8_t*>(std::calloc(size, 1));
  if (!data_) throw Error(ErrorKind::OutOfMemory);
}

LargeBuffer::~LargeBuffer() { release(); }

void LargeBuffer::release() noexcept {
  if (mapped_) {
    ::munmap(data_, size_);
  } else {
    std::free(data_);
  }
  data_ = nullptr;
  size_ = 0;
  mapped_ = false;
}

LargeBuffer::LargeBuffer(const LargeBuffer& other) : LargeBuffer(other.size_) {
  if (size_ != 0) std::memcpy(data_, other.data_, size_);
}

LargeBuffer& LargeBuffer::operator=(const LargeBuffer& other) {
  if (this == &other) return *this;
  if (size_ == other.size_) {
    if (size_ != 0) std::memcpy(data_, other.data_, size_);
    return *this;
  }
  LargeBuffer copy(other);
  *this = std::move(copy);
  return *this;
}

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept {
  if (this == &other) return *this;
  release();
  data_ = std::exchange(other.data_, nullptr);
  size_ = std::exchange(other.size_, 0);
  mapped_ = std::exchange(other.mapped_, false);
  return *this;
}

}  // namespace gradbin
