#pragma once

#include <sys/stat.h>
#include <sys/uio.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/large_buffer.h"

namespace gradbin {

// An open file descriptor, closed when it goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();
  int get() const { return fd_; }
  // Closes now, reporting whether the last writes reached the file.
  bool close();

 private:
  int fd_;
};

// Reads up to `limit` bytes; returns how many, or -1 on an error.
ssize_t readFully(int fd, std::uint8_t* buffer, std::size_t limit);

// The whole file in one buffer, at most `limit` bytes (more is
// Error(PictureTooLarge)). Files that are not regular (pipes) are read in
// chunks to their end. A read error is Error(CannotOpenFile, fileName).
LargeBuffer readWholeFile(int fd, const struct stat& info, const std::string& fileName, std::uint64_t limit);

// Moves the pieces in order through `transfer`, a readv- or writev-like call
// given pieces and their count, many to a call; a short transfer leaves a
// piece partly done. False when a call fails or moves nothing.
bool transferPieces(std::vector<struct iovec>& pieces,
                    const std::function<ssize_t(const struct iovec*, int)>& transfer);

// Reads file bytes from `offset` into the pieces, in order; false when the
// file ends first or reading fails.
bool readPiecesAt(int fd, std::uint64_t offset, std::vector<struct iovec>& pieces);

// Writes the byte spans in order, many to a system call.
bool writePieces(int fd, std::span<const std::span<const std::uint8_t>> pieces);

// Writes the file's new contents to an open descriptor; false on a failure.
using ContentWriter = std::function<bool(int fd)>;

// Replaces `fileName` with what `write` produces, so that readers see the old
// file or the new one, never a part. Throws Error(CannotCreateFile).
void replaceFile(const std::string& fileName, const ContentWriter& write);

}  // namespace gradbin
