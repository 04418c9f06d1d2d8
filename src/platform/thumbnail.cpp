#include "platform/thumbnail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <vector>

#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/limits.h"
#include "platform/thumbnail_readers.h"

namespace gradbin {

namespace thumbnail {

namespace {

// A file this large is no picture small enough to decode whole.
constexpr std::uint64_t kMaxWholeDecodeFileBytes = std::uint64_t{64} << 20;

int ceilDiv(int value, int divisor) { return (value - 1) / divisor + 1; }

}  // namespace

bool Source::readAt(std::uint64_t offset, void* buffer, std::size_t count) const {
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  while (count > 0) {
    if (offset >= size) return false;
    const ssize_t got = ::pread(fd, bytes, count, off_t(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    offset += std::uint64_t(got);
    count -= std::size_t(got);
  }
  return true;
}

Sampler::Sampler(int width, int height, int step)
    : step_(step), kept_(ceilDiv(width, step), ceilDiv(height, step), PixelFormat::Rgb24) {}

void checkSize(std::int64_t width, std::int64_t height, const char* formatName) {
  if (width <= 0 || height <= 0) throw Error(ErrorKind::PictureNotValid, formatName);
  if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels)
    throw Error(ErrorKind::PictureTooLarge);
}

Thumbnail sampleWholePicture(const Source& file, PictureFormat format, int side) {
  if (file.size > kMaxWholeDecodeFileBytes) throw Error(ErrorKind::PictureTooLarge);
  std::vector<std::uint8_t> bytes(file.size);
  if (!file.readAt(0, bytes.data(), bytes.size())) throw Error(ErrorKind::PictureNotValid);
  const Bitmap picture = formatInfo(format).read(bytes);
  if (picture.empty()) throw Error(ErrorKind::PictureNotValid);
  Sampler sampler(picture.width(), picture.height(),
                  thumbnailReduction(picture.width(), picture.height(), side));
  for (int y = 0; y <= sampler.lastWanted(); y += sampler.step())
    sampler.putRow(y, [&](int x) { return picture.pixel(x, y); });
  return {picture.width(), picture.height(), sampler.take()};
}

}  // namespace thumbnail

int thumbnailReduction(int width, int height, int side) {
  const int longer = std::max(width, height);
  int step = std::max(1, longer / std::max(1, side));
  const auto kept = [&](int step) {
    return std::int64_t(thumbnail::ceilDiv(std::max(width, 1), step)) *
           thumbnail::ceilDiv(std::max(height, 1), step);
  };
  while (kept(step) > kMaxThumbnailPixels) ++step;
  return step;
}

std::optional<Thumbnail> readThumbnail(int fd, PictureFormat format, int side) try {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  const thumbnail::Source file{fd, std::uint64_t(info.st_size)};
  Thumbnail thumbnail;
  switch (format) {
    case PictureFormat::Bmp:
      thumbnail = thumbnail::readBmp(file, side);
      break;
    case PictureFormat::Png:
      thumbnail = thumbnail::readPng(file, side);
      break;
    case PictureFormat::Jpeg:
      thumbnail = thumbnail::readJpeg(file, side);
      break;
    case PictureFormat::Tiff:
      thumbnail = thumbnail::readTiff(file, side);
      break;
    case PictureFormat::Webp:
      thumbnail = thumbnail::readWebp(file, side);
      break;
    case PictureFormat::Pnm:
    case PictureFormat::Pdf:
      return std::nullopt;  // no reader of a reduced picture yet
  }
  return thumbnail;
} catch (const std::exception&) {
  return std::nullopt;  // Error, bad_alloc: no thumbnail
}

std::optional<Thumbnail> readThumbnail(const std::string& fileName, int side) {
  const std::optional<PictureFormat> format = formatForExtension(extensionOf(fileName));
  if (!format) return std::nullopt;
  // Not blocking: a FIFO opens at once, and is then refused as no regular file.
  FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0) return std::nullopt;
  return readThumbnail(file.get(), *format, side);
}

}  // namespace gradbin
