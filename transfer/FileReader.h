#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace transfer {

// Reads a local file front to back through one fixed read-ahead buffer, so that many small
// reads cost one system call per buffer and memory does not grow with the file. Opened
// read-only; other readers and writers are not locked out.
class FileReader {
 public:
  static constexpr size_t kReadAheadSize = size_t{256} * 1024;

  FileReader() = default;
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // Opens a regular file; false when it cannot be opened or is not a regular file.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // The file's length now (not when it was chosen); -1 when unknown.
  int64_t CurrentSize() const;
  // Copies up to `count` bytes into `out`; answers the count read (0 at the end) or -1 on a read
  // error. A short count means the end of the file was reached.
  int64_t Read(char* out, size_t count);

 private:
  bool Refill();

  int fd_ = -1;
  std::vector<char> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool atEnd_ = false;
  bool failed_ = false;
};

}  // namespace transfer
