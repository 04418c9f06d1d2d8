#include "platform/tiff_memory_io.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace gradbin::tiff {

struct MemoryTiff::Stream {
  std::span<const std::uint8_t> input;          // when reading
  std::vector<std::uint8_t>* output = nullptr;  // when writing
  std::uint64_t position = 0;
  bool failed = false;

  std::uint64_t size() const { return output ? output->size() : input.size(); }
};

namespace {

using Stream = MemoryTiff::Stream;

// Nothing we write comes near this; a seek past it is a damaged offset.
constexpr std::uint64_t kMaxStreamSize = std::uint64_t{1} << 40;
constexpr toff_t kSeekFailed = static_cast<toff_t>(-1);

tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t size) {
  auto* stream = static_cast<Stream*>(handle);
  const std::uint64_t total = stream->size();
  if (size <= 0 || stream->position >= total) return 0;
  const std::uint64_t count = std::min<std::uint64_t>(std::uint64_t(size), total - stream->position);
  const std::uint8_t* bytes = stream->output ? stream->output->data() : stream->input.data();
  std::memcpy(buffer, bytes + stream->position, count);
  stream->position += count;
  return tmsize_t(count);
}

tmsize_t writeProc(thandle_t handle, void* buffer, tmsize_t size) {
  auto* stream = static_cast<Stream*>(handle);
  if (!stream->output || size < 0) return -1;
  const std::uint64_t end = stream->position + std::uint64_t(size);
  if (end > kMaxStreamSize) return -1;
  // libtiff is C: an exception must not cross it, so a failed allocation
  // becomes a short write, which libtiff reports as an error.
  std::vector<std::uint8_t>& out = *stream->output;
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  try {
    if (stream->position == out.size()) {
      out.insert(out.end(), bytes, bytes + size);  // the usual case: appending, no zero fill first
    } else {
      if (end > out.size()) out.resize(end);
      std::memcpy(out.data() + stream->position, bytes, std::size_t(size));
    }
  } catch (const std::bad_alloc&) {
    return -1;
  }
  stream->position = end;
  return size;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
  auto* stream = static_cast<Stream*>(handle);
  std::uint64_t base = 0;
  if (whence == SEEK_CUR) base = stream->position;
  if (whence == SEEK_END) base = stream->size();
  if (offset > kMaxStreamSize || base + offset > kMaxStreamSize) return kSeekFailed;
  stream->position = base + offset;
  return stream->position;
}

int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t handle) { return static_cast<Stream*>(handle)->size(); }
int mapProc(thandle_t, void**, toff_t*) { return 0; }
void unmapProc(thandle_t, void*, toff_t) {}

int onError(TIFF*, void* handle, const char*, const char*, va_list) {
  static_cast<Stream*>(handle)->failed = true;
  return 1;  // handled: nothing is printed
}

int onWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// A few messages still go through the process-wide handlers, which print to
// standard error unless replaced.
void silenceGlobalHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

}  // namespace

MemoryTiff::MemoryTiff(std::unique_ptr<Stream> stream, const char* mode) : stream_(std::move(stream)) {
  silenceGlobalHandlers();
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(kMaxLibraryAllocation));
  TIFFOpenOptionsSetErrorHandlerExtR(options, onError, stream_.get());
  TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, stream_.get());
  tiff_ = TIFFClientOpenExt("memory", mode, stream_.get(), readProc, writeProc, seekProc, closeProc, sizeProc,
                            mapProc, unmapProc, options);
  TIFFOpenOptionsFree(options);
}

MemoryTiff MemoryTiff::openForReading(std::span<const std::uint8_t> file) {
  auto stream = std::make_unique<Stream>();
  stream->input = file;
  return MemoryTiff(std::move(stream), "rm");  // m: no memory mapping
}

MemoryTiff MemoryTiff::openForWriting(std::vector<std::uint8_t>& out, std::size_t expectedSize) {
  out.clear();
  // Room reserved up front spares copying the file each time it outgrows
  // its buffer; pages never written are never touched.
  out.reserve(expectedSize);
  auto stream = std::make_unique<Stream>();
  stream->output = &out;
  return MemoryTiff(std::move(stream), "wm");
}

MemoryTiff::MemoryTiff() = default;

MemoryTiff::MemoryTiff(MemoryTiff&& other) noexcept
    : stream_(std::move(other.stream_)), tiff_(std::exchange(other.tiff_, nullptr)) {}

MemoryTiff& MemoryTiff::operator=(MemoryTiff&& other) noexcept {
  if (this != &other) {
    if (tiff_) TIFFCleanup(tiff_);
    stream_ = std::move(other.stream_);
    tiff_ = std::exchange(other.tiff_, nullptr);
  }
  return *this;
}

// An abandoned written file is left to the caller to throw away.
MemoryTiff::~MemoryTiff() {
  if (tiff_) TIFFCleanup(tiff_);
}

bool MemoryTiff::failed() const noexcept { return stream_ && stream_->failed; }

bool MemoryTiff::close() {
  if (!tiff_) return false;
  const bool writing = stream_->output != nullptr;
  const bool flushed = !writing || TIFFFlush(tiff_) == 1;
  TIFFClose(std::exchange(tiff_, nullptr));
  return flushed && !stream_->failed;
}

}  // namespace gradbin::tiff
