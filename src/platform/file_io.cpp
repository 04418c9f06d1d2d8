#include "platform/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/error.h"

namespace gradbin {

namespace {

constexpr std::size_t kReadChunk = std::size_t{1} << 20;
// Pieces per readv or writev call; the system allows at least this many.
constexpr std::size_t kMaxPiecesPerCall = 1024;
}  // namespace

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileDescriptor::close() {
  const int fd = fd_;
  fd_ = -1;
  return ::close(fd) == 0;
}

int openInputFile(const std::string& fileName) {
  // Without O_NONBLOCK, opening some devices waits or has effects; a FIFO is
  // opened again below, waiting for its writer as a FIFO should.
  FileDescriptor probe(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info {};
  if (probe.get() < 0 || ::fstat(probe.get(), &info) != 0) throw Error(ErrorKind::CannotOpenFile, fileName);
  if (S_ISREG(info.st_mode)) {
    const int flags = ::fcntl(probe.get(), F_GETFL);
    if (flags < 0 || ::fcntl(probe.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
      throw Error(ErrorKind::CannotOpenFile, fileName);
    return probe.release();
  }
  if (!S_ISFIFO(info.st_mode)) throw Error(ErrorKind::CannotOpenFile, fileName);
  FileDescriptor fifo(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
  if (fifo.get() < 0 || ::fstat(fifo.get(), &info) != 0 || !S_ISFIFO(info.st_mode))
    throw Error(ErrorKind::CannotOpenFile, fileName);
  return fifo.release();
}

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

LargeBuffer readWholeFile(int fd, const struct stat& info, const std::string& fileName, std::uint64_t limit) {
  if (S_ISREG(info.st_mode)) {
    if (std::uint64_t(info.st_size) > limit) throw Error(ErrorKind::PictureTooLarge);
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
    if (size + kReadChunk > limit) throw Error(ErrorKind::PictureTooLarge);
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

bool transferPieces(std::vector<struct iovec>& pieces,
                    const std::function<ssize_t(const struct iovec*, int)>& transfer) {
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

bool readPiecesAt(int fd, std::uint64_t offset, std::vector<struct iovec>& pieces) {
  return transferPieces(pieces, [fd, &offset](const struct iovec* first, int count) {
    const ssize_t got = ::preadv(fd, first, count, off_t(offset));
    if (got > 0) offset += std::uint64_t(got);
    return got;
  });
}

bool writePieces(int fd, std::span<const std::span<const std::uint8_t>> pieces) {
  std::vector<struct iovec> pending;
  pending.reserve(pieces.size());
  for (const auto bytes : pieces) {
    if (!bytes.empty()) pending.push_back({const_cast<std::uint8_t*>(bytes.data()), bytes.size()});
  }
  return transferPieces(pending,
                        [fd](const struct iovec* first, int count) { return ::writev(fd, first, count); });
}

}  // namespace gradbin
