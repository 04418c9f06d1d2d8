#include "platform/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/bmp_codec.h"
#include "platform/bmp_format.h"
#include "platform/error.h"
#include "platform/large_buffer.h"
#include "platform/limits.h"

namespace gradbin {

namespace {

// No valid BMP within our limits is larger: the largest picture at 4 bytes a
// pixel plus generous room for headers, table and row padding. Anything
// bigger is refused before it is read into memory.
constexpr std::uint64_t kMaxPictureFileBytes =
    std::uint64_t(kMaxPicturePixels) * 4 + (std::uint64_t{16} << 20);
constexpr std::size_t kReadChunk = std::size_t{1} << 20;
// Rows per readv or writev call; the system allows at least this many.
constexpr std::size_t kMaxPiecesPerCall = 1024;
// Enough for every header with its masks and the largest colour table.
constexpr std::size_t kHeadBytes = 64 * 1024;
constexpr mode_t kNewFileMode = 0666;  // before the umask, as for any new file

// What follows the last '.' of the final path component; empty without one.
std::string extensionOf(const std::string& fileName) {
  const auto slash = fileName.find_last_of('/');
  const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  const auto dot = base.find_last_of('.');
  return dot == std::string::npos ? std::string() : base.substr(dot + 1);
}

bool isBmpExtension(std::string extension) {
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == "bmp" || extension == "dib";
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, reporting whether the last writes reached the file.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Reads up to `limit` bytes; returns how many, or -1 on an error.
ssize_t readFully(int fd, std::uint8_t* buffer, std::size_t limit) {
  std::size_t done = 0;
  while (done < limit) {
    const ssize_t got = ::read(fd, buffer + done, std::min(limit - done, kReadChunk * 64));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += std::size_t(got);
  }
  return static_cast<ssize_t>(done);
}

// The whole file in one buffer. Files that are not regular (pipes, devices)
// are read in chunks up to the same limit.
LargeBuffer readWholeFile(int fd, const struct stat& info, const std::string& fileName) {
  if (S_ISREG(info.st_mode)) {
    LargeBuffer bytes(std::size_t(info.st_size));
    const ssize_t got = readFully(fd, bytes.data(), bytes.size());
    if (got < 0) throw Error(ErrorKind::CannotOpenFile, fileName);
    if (std::size_t(got) == bytes.size()) return bytes;
    // The file shrank while we read it: keep what was there.
    LargeBuffer shorter{std::size_t(got)};
    if (got > 0) std::memcpy(shorter.data(), bytes.data(), shorter.size());
    return shorter;
  }
  std::vector<std::uint8_t> chunks;
  for (;;) {
    const std::size_t size = chunks.size();
    if (size + kReadChunk > kMaxPictureFileBytes) throw Error(ErrorKind::PictureTooLarge);
    chunks.resize(size + kReadChunk);
    const ssize_t got = readFully(fd, chunks.data() + size, kReadChunk);
    if (got < 0) throw Error(ErrorKind::CannotOpenFile, fileName);
    chunks.resize(size + std::size_t(got));
    if (std::size_t(got) < kReadChunk) break;
  }
  LargeBuffer bytes(chunks.size());
  if (!chunks.empty()) std::memcpy(bytes.data(), chunks.data(), chunks.size());
  return bytes;
}

// Moves the pieces in order through `transfer`, a readv- or writev-like call
// given pieces and their count, many to a call; a short transfer leaves a
// piece partly done. False when a call fails or moves nothing.
template <typename Transfer>
bool transferPieces(std::vector<struct iovec>& pieces, Transfer transfer) {
  std::size_t next = 0;
  while (next < pieces.size()) {
    const int count = int(std::min<std::size_t>(pieces.size() - next, kMaxPiecesPerCall));
    ssize_t moved = transfer(pieces.data() + next, count);
    if (moved < 0 && errno == EINTR) continue;
    if (moved <= 0) return false;
    while (moved > 0) {
      struct iovec& piece = pieces[next];
      const std::size_t done = std::min<std::size_t>(std::size_t(moved), piece.iov_len);
      piece.iov_base = static_cast<std::uint8_t*>(piece.iov_base) + done;
      piece.iov_len -= done;
      moved -= ssize_t(done);
      if (piece.iov_len == 0) ++next;
    }
  }
  return true;
}

// Reads file bytes from `offset` into the pieces, in order; false when the
// file ends first or reading fails.
bool readPiecesAt(int fd, std::uint64_t offset, std::vector<struct iovec>& pieces) {
  return transferPieces(pieces, [fd, &offset](const struct iovec* first, int count) {
    const ssize_t got = ::preadv(fd, first, count, off_t(offset));
    if (got > 0) offset += std::uint64_t(got);
    return got;
  });
}

// An uncompressed picture in a regular file is read straight into the
// bitmap's rows, with no buffer for the whole file: its headers first, then
// the rows in the file's order. Gives nothing when the file needs the
// general reader: compressed data, pixels far from the start, a file too
// short for a header.
std::optional<Bitmap> readPlainPicture(int fd, std::uint64_t fileSize) {
  std::vector<std::uint8_t> head(std::min<std::uint64_t>(fileSize, kHeadBytes));
  std::vector<struct iovec> headPiece{{head.data(), head.size()}};
  if (head.size() < bmp::kPixelOffsetOffset + 4 || !readPiecesAt(fd, 0, headPiece)) return std::nullopt;
  const std::uint64_t pixelOffset = bmp::readU32(head, bmp::kPixelOffsetOffset);
  if (pixelOffset > head.size()) return std::nullopt;
  const bmp::Layout layout =
      bmp::parseHeaderBeforePixels(std::span<const std::uint8_t>(head).first(pixelOffset), fileSize);
  if (layout.encoding != bmp::Encoding::Plain) return std::nullopt;
  if (layout.width == 0 || layout.height == 0) return Bitmap();

  Bitmap bitmap = bmp::plainBitmap(layout);
  std::vector<struct iovec> rows(std::size_t(layout.height));
  for (int fileRow = 0; fileRow < layout.height; ++fileRow) {
    const int y = layout.topDown ? fileRow : layout.height - 1 - fileRow;
    rows[std::size_t(fileRow)] = {bitmap.mutableRow(y), layout.rowStride};
  }
  // The header said the rows are there; a file that shrank since is damaged.
  if (!readPiecesAt(fd, pixelOffset, rows)) throw Error(ErrorKind::BitmapNotValid);
  bmp::clearRowPadding(bitmap);
  return bitmap;
}

mode_t currentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// An existing file keeps its permissions; a new one gets the usual ones.
mode_t modeForTarget(const std::string& fileName) {
  struct stat info {};
  if (::stat(fileName.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
  return kNewFileMode & ~currentUmask();
}

// Writes the pieces in order, many to a system call.
bool writeAll(int fd, const BmpPieces& pieces) {
  std::vector<struct iovec> pending;
  pending.reserve(pieces.rows.size() + 1);
  auto add = [&](std::span<const std::uint8_t> bytes) {
    if (!bytes.empty()) pending.push_back({const_cast<std::uint8_t*>(bytes.data()), bytes.size()});
  };
  add(pieces.head);
  for (const auto row : pieces.rows) add(row);

  return transferPieces(pending,
                        [fd](const struct iovec* first, int count) { return ::writev(fd, first, count); });
}

// Writes next to the target and renames over it, so that readers see the
// old file or the new one, never a part.
void replaceFileAtomically(const std::string& fileName, const BmpPieces& pieces) {
  const auto slash = fileName.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : fileName.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  std::string tempName = (slash == std::string::npos ? "./" : folder) + "." + base + ".tmp-XXXXXX";
  const mode_t mode = modeForTarget(fileName);

  FileDescriptor temp(::mkstemp(tempName.data()));
  if (temp.get() < 0) throw Error(ErrorKind::CannotCreateFile, fileName);
  const bool written = writeAll(temp.get(), pieces) && ::fchmod(temp.get(), mode) == 0 &&
                       ::fsync(temp.get()) == 0 && temp.close() &&
                       ::rename(tempName.c_str(), fileName.c_str()) == 0;
  if (!written) {
    ::unlink(tempName.c_str());
    throw Error(ErrorKind::CannotCreateFile, fileName);
  }
  // Make the rename itself durable; the file is in place whatever this gives.
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

}  // namespace

Bitmap loadPicture(const std::string& fileName) {
  const std::string extension = extensionOf(fileName);
  if (!isBmpExtension(extension)) throw Error(ErrorKind::UnknownExtension, extension);
  FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || S_ISDIR(info.st_mode)) {
    throw Error(ErrorKind::CannotOpenFile, fileName);
  }
  if (S_ISREG(info.st_mode)) {
    if (std::uint64_t(info.st_size) > kMaxPictureFileBytes) throw Error(ErrorKind::PictureTooLarge);
    if (std::optional<Bitmap> plain = readPlainPicture(file.get(), std::uint64_t(info.st_size))) {
      return std::move(*plain);
    }
  }
  const LargeBuffer bytes = readWholeFile(file.get(), info, fileName);
  return readBmp(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
}

void savePicture(const Bitmap& bitmap, const std::string& fileName) {
  BmpPieces pieces;
  try {
    pieces = bmpPieces(bitmap);
  } catch (const Error&) {
    throw Error(ErrorKind::CannotCreateFile, fileName);  // too large for a BMP file
  }
  replaceFileAtomically(fileName, pieces);
}

}  // namespace gradbin
