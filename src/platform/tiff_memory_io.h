#pragma once

#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace gradbin::tiff {

// The largest single block libtiff may allocate for us: a strip or tile of
// the largest picture we accept, at 16 bits a sample and four samples.
constexpr std::uint64_t kMaxLibraryAllocation = std::uint64_t{1} << 30;

// A libtiff handle over a file held in memory (reading) or growing in memory
// (writing). libtiff never prints and never touches a real file: its errors
// and warnings are caught here, and the caller learns of a failure through
// the library's return values and failed().
class MemoryTiff {
 public:
  // Reads the first directory. Gives a handle whose get() is null when
  // libtiff refuses the file.
  static MemoryTiff openForReading(std::span<const std::uint8_t> file);
  // The file is written into `out`, complete once close() has returned true;
  // `expectedSize` is a generous guess at its size.
  static MemoryTiff openForWriting(std::vector<std::uint8_t>& out, std::size_t expectedSize);

  MemoryTiff();  // no handle
  MemoryTiff(MemoryTiff&&) noexcept;
  MemoryTiff& operator=(MemoryTiff&&) noexcept;
  ~MemoryTiff();

  TIFF* get() const noexcept { return tiff_; }
  // Whether libtiff has reported an error since the handle was opened.
  bool failed() const noexcept;
  // Writes what is pending (the directory, when writing) and releases the
  // handle; false when that or anything before it failed.
  bool close();

  struct Stream;

 private:
  MemoryTiff(std::unique_ptr<Stream> stream, const char* mode);

  std::unique_ptr<Stream> stream_;
  TIFF* tiff_ = nullptr;
};

}  // namespace gradbin::tiff
