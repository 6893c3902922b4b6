/*
 * Implements the buffered reader over a POSIX descriptor. Open accepts only a regular file and
 * sizes the read-ahead buffer. Read serves bytes from that buffer and calls Refill whenever the
 * buffer is drained. Close releases the descriptor.
 */
#include "transfer/FileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace transfer {

FileReader::~FileReader() { Close(); }

bool FileReader::Open(const std::string& path) {
  // Any earlier file is closed first, so reopening an open reader releases the old descriptor.
  Close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  fd_ = fd;
  buffer_.resize(kReadAheadSize);
  begin_ = end_ = 0;
  atEnd_ = failed_ = false;
  return true;
}

void FileReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  begin_ = end_ = 0;
}

int64_t FileReader::CurrentSize() const {
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

bool FileReader::Refill() {
  begin_ = end_ = 0;
  while (true) {
    const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got > 0) {
      end_ = static_cast<size_t>(got);
      return true;
    }
    if (got == 0) {
      atEnd_ = true;
      return false;
    }
    // A read interrupted by a signal is retried; any other error marks the reader as failed.
    if (errno != EINTR) {
      failed_ = true;
      return false;
    }
  }
}

int64_t FileReader::Read(char* out, size_t count) {
  if (fd_ < 0) return -1;
  size_t copied = 0;
  while (copied < count) {
    if (begin_ == end_) {
      if (atEnd_ || failed_ || !Refill()) break;
    }
    const size_t take = std::min(count - copied, end_ - begin_);
    std::memcpy(out + copied, buffer_.data() + begin_, take);
    begin_ += take;
    copied += take;
  }
  // An error after some bytes were copied still returns those bytes. The next call finds failed_
  // set with an empty buffer and returns -1.
  if (failed_ && copied == 0) return -1;
  return static_cast<int64_t>(copied);
}

}  // namespace transfer
