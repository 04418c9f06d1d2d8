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
constexpr mode_t kNewFileMode = 0666;  // before the umask, as for any new file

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

}  // namespace

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileDescriptor::close() {
  const int fd = fd_;
  fd_ = -1;
  return ::close(fd) == 0;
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

void replaceFile(const std::string& fileName, const ContentWriter& write) {
  const auto slash = fileName.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : fileName.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  std::string tempName = (slash == std::string::npos ? "./" : folder) + "." + base + ".tmp-XXXXXX";
  const mode_t mode = modeForTarget(fileName);

  FileDescriptor temp(::mkstemp(tempName.data()));
  if (temp.get() < 0) throw Error(ErrorKind::CannotCreateFile, fileName);
  bool written = false;
  try {
    written = write(temp.get());
  } catch (...) {
    ::unlink(tempName.c_str());
    throw;
  }
  written = written && ::fchmod(temp.get(), mode) == 0 && ::fsync(temp.get()) == 0 && temp.close() &&
            ::rename(tempName.c_str(), fileName.c_str()) == 0;
  if (!written) {
    ::unlink(tempName.c_str());
    throw Error(ErrorKind::CannotCreateFile, fileName);
  }
  // Make the rename itself durable; the file is in place whatever this gives.
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

}  // namespace gradbin
