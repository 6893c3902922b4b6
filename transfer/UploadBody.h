#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "transfer/FileReader.h"
#include "transfer/HttpConnection.h"

namespace transfer {

// One file part of a request body: the part header, then the file's bytes, then "\r\n".
struct BodyFile {
  std::string path;   // the file actually read (the converted copy for a converted entry)
  uint32_t size = 0;  // the size recorded in the list, announced before anything is read
  std::string partHeader;
};

// Why a body stopped before its end.
enum class BodyStop {
  kNone,
  kGone,             // the control's cancellation entry reads cancelled
  kUserCancel,       // the user confirmed the cancel question
  kOpenFailed,       // a file could not be opened
  kSizeChanged,      // a file's length differs from the recorded size
  kReadFailed,       // reading a file failed
  kDelimiterInFile,  // a file's data holds the body's delimiter text ("--" and the boundary)
};

// A point in the body (a count of bytes from its start) in terms of file data.
struct BodyPosition {
  long file = -1;           // the last file whose data begins at or before the point (-1: none)
  uint32_t fileBytes = 0;   // bytes of that file's data before the point
  uint64_t batchBytes = 0;  // bytes of file data before the point, all files of the body
};

// What the transfer does around the file parts while the body is sent.
class IUploadBodyHooks {
 public:
  virtual ~IUploadBodyHooks() = default;
  // Before a file is opened: the progress ranges and the file's name.
  virtual void BeforeFile(size_t file) = 0;
  virtual void FileOpenFailed(size_t file) = 0;
  // The file's length (-1 when unknown) differs from the recorded size.
  virtual void FileSizeChanged(size_t file, int64_t actualSize) = 0;
  // The file was opened; its part header goes out next.
  virtual void FileStarted(size_t file) = 0;
  // After every block of file data (at most kBlockSize bytes, 0 for the final empty read of a
  // file whose length is a multiple of the block size): count, report, pump, check. Answers
  // kNone to go on, or kGone / kUserCancel to stop.
  virtual BodyStop AfterBlock(size_t file, uint32_t bytesRead, uint32_t fileSent) = 0;
  // Again and again while the request is under way, also while the connection drains what the
  // body has handed out (on a slow line the blocks wait in buffers for seconds) and while the
  // reply is awaited: how far the body has left the machine, and the same pumping and checks as
  // after a block. kNone to go on.
  virtual BodyStop WhileSending(const BodyPosition& left) = 0;
};

// A multipart request body produced while it is sent: leading text, file parts, trailing text.
// File data is read in blocks of 1024 bytes, and every block is counted, reported and checked
// in order before the next one is read; many blocks go into one piece the connection asks for
// (straight into it; a block that straddles two pieces waits in one fixed 1024-byte buffer).
// A file is never held in memory as a whole. Without
// hooks (a body of text only) nothing is pumped or checked.
// Given a delimiter text, the body looks for it in every block of file data as the block is
// read, across block boundaries, and stops with kDelimiterInFile before a block that completes
// it is handed out, so a file can never end its own part early or smuggle in one of its own.
class UploadBody : public IRequestBody {
 public:
  static constexpr size_t kBlockSize = 1024;

  UploadBody(std::string leading, std::vector<BodyFile> files, std::string trailing,
             IUploadBodyHooks* hooks, std::string delimiter = {});

  // The exact number of bytes the body will produce when every file has its recorded size.
  uint64_t AnnouncedLength() const;

  size_t Fill(char* buffer, size_t capacity) override;
  bool AtStart() const override { return !started_; }
  bool WhileSending(uint64_t sent, uint64_t total) override;

  // Where the first `bodyBytes` bytes of the body end, in file data.
  BodyPosition Locate(uint64_t bodyBytes) const;

  BodyStop Stop() const { return stop_; }
  // The file whose part was being produced last (-1 before the first file part).
  long CurrentFile() const { return currentFile_; }
  // True once every byte, the trailing text included, has been handed out.
  bool Finished() const { return stage_ == Stage::kDone; }

 private:
  enum class Stage { kLeading, kFileOpen, kFileHeader, kFileData, kFileEnd, kTrailing, kDone };

  // Copies what is left of `text` from `offset_`; true when all of it is out.
  bool CopyText(const std::string& text, char* buffer, size_t capacity, size_t& used);
  size_t Abort(BodyStop stop);
  // True when the delimiter text occurs in the current file's data up to and including this
  // block; keeps the block's tail that begins the delimiter, if any, for the next one.
  bool CompletesDelimiter(const char* block, size_t size);
  // True when the delimiter text occurs in `bytes`.
  bool Contains(const char* bytes, size_t size) const;

  std::string leading_;
  std::vector<BodyFile> files_;
  std::string trailing_;
  IUploadBodyHooks* hooks_;
  std::string delimiter_;
  std::string carry_;   // the current file's last bytes that begin the delimiter (fewer than it)
  std::string joined_;  // carry_ followed by the start of the next block
  std::vector<uint64_t> dataStart_;    // where each file's data begins in the body
  std::vector<uint64_t> bytesBefore_;  // file data of the files before each file

  Stage stage_ = Stage::kLeading;
  size_t offset_ = 0;
  size_t file_ = 0;
  long currentFile_ = -1;
  uint32_t fileSent_ = 0;
  bool started_ = false;
  BodyStop stop_ = BodyStop::kNone;
  FileReader reader_;
  char block_[kBlockSize];
  size_t blockPos_ = 0;  // the part of the last block that did not fit the previous piece
  size_t blockEnd_ = 0;
};

}  // namespace transfer
