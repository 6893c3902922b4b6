#include "transfer/UploadBody.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace transfer {

UploadBody::UploadBody(std::string leading, std::vector<BodyFile> files, std::string trailing,
                       IUploadBodyHooks* hooks, std::string delimiter)
    : leading_(std::move(leading)),
      files_(std::move(files)),
      trailing_(std::move(trailing)),
      hooks_(hooks),
      delimiter_(std::move(delimiter)) {
  if (!delimiter_.empty()) {
    carry_.reserve(delimiter_.size());
    joined_.reserve(2 * delimiter_.size());
  }
  uint64_t offset = leading_.size();
  uint64_t before = 0;
  for (const auto& file : files_) {
    dataStart_.push_back(offset + file.partHeader.size());
    bytesBefore_.push_back(before);
    offset = dataStart_.back() + file.size + 2;
    before += file.size;
  }
}

BodyPosition UploadBody::Locate(uint64_t bodyBytes) const {
  BodyPosition position;
  const auto after = std::upper_bound(dataStart_.begin(), dataStart_.end(), bodyBytes);
  if (after == dataStart_.begin()) return position;
  const auto file = static_cast<size_t>(after - dataStart_.begin()) - 1;
  position.file = static_cast<long>(file);
  position.fileBytes =
      static_cast<uint32_t>(std::min<uint64_t>(bodyBytes - dataStart_[file], files_[file].size));
  position.batchBytes = bytesBefore_[file] + position.fileBytes;
  return position;
}

uint64_t UploadBody::AnnouncedLength() const {
  uint64_t length = leading_.size() + trailing_.size();
  for (const auto& file : files_) length += file.partHeader.size() + file.size + 2;
  return length;
}

bool UploadBody::CopyText(const std::string& text, char* buffer, size_t capacity, size_t& used) {
  const size_t take = std::min(capacity - used, text.size() - offset_);
  std::memcpy(buffer + used, text.data() + offset_, take);
  used += take;
  offset_ += take;
  if (offset_ < text.size()) return false;
  offset_ = 0;
  return true;
}

bool UploadBody::Contains(const char* bytes, size_t size) const {
  // The C library's search runs through file data at several gigabytes a second, well ahead of
  // a Boyer-Moore-Horspool loop over the same bytes.
  return ::memmem(bytes, size, delimiter_.data(), delimiter_.size()) != nullptr;
}

bool UploadBody::CompletesDelimiter(const char* block, size_t size) {
  if (delimiter_.empty() || size == 0) return false;
  const size_t keep = delimiter_.size() - 1;
  // One that starts in the bytes before this block and ends in it.
  if (!carry_.empty()) {
    joined_.assign(carry_);
    joined_.append(block, std::min(size, keep));
    if (Contains(joined_.data(), joined_.size())) return true;
  }
  if (Contains(block, size)) return true;
  if (size >= keep) {
    // Only a tail that is itself the start of the delimiter can be completed by the next block;
    // in file data there is almost never one, and the next block then needs no second search.
    carry_.clear();
    const char first = delimiter_[0];
    const char* end = block + size;
    for (const char* at = block + size - keep;
         (at = static_cast<const char*>(std::memchr(at, first, static_cast<size_t>(end - at))));
         ++at) {
      const auto length = static_cast<size_t>(end - at);
      if (std::memcmp(at, delimiter_.data(), length) == 0) {
        carry_.assign(at, length);
        break;
      }
    }
  } else {
    carry_.append(block, size);
    if (carry_.size() > keep) carry_.erase(0, carry_.size() - keep);
  }
  return false;
}

size_t UploadBody::Abort(BodyStop stop) {
  stop_ = stop;
  reader_.Close();
  return kAbort;
}

bool UploadBody::WhileSending(uint64_t left, uint64_t) {
  if (stop_ != BodyStop::kNone) return false;
  if (!hooks_) return true;
  const BodyStop stop = hooks_->WhileSending(Locate(left));
  if (stop == BodyStop::kNone) return true;
  Abort(stop);
  return false;
}

size_t UploadBody::Fill(char* buffer, size_t capacity) {
  if (stop_ != BodyStop::kNone) return kAbort;
  started_ = true;
  size_t used = 0;
  while (used < capacity) {
    // What is left of the last block goes out before anything that follows it.
    if (blockPos_ < blockEnd_) {
      const size_t take = std::min(capacity - used, blockEnd_ - blockPos_);
      std::memcpy(buffer + used, block_ + blockPos_, take);
      used += take;
      blockPos_ += take;
      continue;
    }
    switch (stage_) {
      case Stage::kLeading:
        if (!CopyText(leading_, buffer, capacity, used)) return used;
        stage_ = files_.empty() ? Stage::kTrailing : Stage::kFileOpen;
        break;

      case Stage::kFileOpen: {
        const BodyFile& file = files_[file_];
        currentFile_ = static_cast<long>(file_);
        hooks_->BeforeFile(file_);
        if (!reader_.Open(file.path)) {
          hooks_->FileOpenFailed(file_);
          return Abort(BodyStop::kOpenFailed);
        }
        // The length was announced from the recorded size; a file that changed since it was
        // chosen would make the request longer or shorter than announced.
        const int64_t actual = reader_.CurrentSize();
        if (actual != static_cast<int64_t>(file.size)) {
          hooks_->FileSizeChanged(file_, actual);
          return Abort(BodyStop::kSizeChanged);
        }
        hooks_->FileStarted(file_);
        fileSent_ = 0;
        carry_.clear();
        stage_ = Stage::kFileHeader;
        break;
      }

      case Stage::kFileHeader:
        if (!CopyText(files_[file_].partHeader, buffer, capacity, used)) return used;
        stage_ = Stage::kFileData;
        break;

      case Stage::kFileData: {
        const BodyFile& file = files_[file_];
        // Never read past the recorded size, so a file that grows while it is sent cannot
        // make the body longer than announced.
        const size_t want = std::min<uint64_t>(kBlockSize, file.size - fileSent_);
        // A block that fits goes straight into the piece being filled; only a block that would
        // straddle two pieces waits in the fixed block buffer for the next one.
        const bool fits = capacity - used >= want;
        char* target = fits ? buffer + used : block_;
        const int64_t got = reader_.Read(target, want);
        if (got < 0) return Abort(BodyStop::kReadFailed);
        const auto count = static_cast<uint32_t>(got);
        // Looked for before any of the block is handed out: nothing of the request that would
        // complete the delimiter leaves the machine.
        if (CompletesDelimiter(target, count)) return Abort(BodyStop::kDelimiterInFile);
        fileSent_ += count;
        if (fits) {
          used += count;
        } else {
          const size_t take = std::min<size_t>(capacity - used, count);
          std::memcpy(buffer + used, block_, take);
          used += take;
          blockPos_ = take;
          blockEnd_ = count;
        }

        const bool last = count < kBlockSize;
        if (last && (fileSent_ != file.size || reader_.CurrentSize() != file.size)) {
          hooks_->FileSizeChanged(file_, reader_.CurrentSize());
          return Abort(BodyStop::kSizeChanged);
        }
        const BodyStop stop = hooks_->AfterBlock(file_, count, fileSent_);
        if (stop != BodyStop::kNone) return Abort(stop);
        if (last) {
          reader_.Close();
          stage_ = Stage::kFileEnd;
        }
        break;
      }

      case Stage::kFileEnd: {
        static const std::string kFileEnd = "\r\n";
        if (!CopyText(kFileEnd, buffer, capacity, used)) return used;
        ++file_;
        stage_ = file_ < files_.size() ? Stage::kFileOpen : Stage::kTrailing;
        break;
      }

      case Stage::kTrailing:
        if (!CopyText(trailing_, buffer, capacity, used)) return used;
        stage_ = Stage::kDone;
        break;

      case Stage::kDone:
        return used;
    }
  }
  return used;
}

}  // namespace transfer
