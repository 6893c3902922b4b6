#include "uploadlist/UploadEntry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "platform/ControlValues.h"
#include "platform/Paths.h"

namespace uploadlist {
namespace {

constexpr uint64_t kFourGigabytes = 1ull << 32;

bool PathTaken(const std::string& path) {
  // lstat, so that a dangling link planted in a shared temporary folder counts as taken and is
  // never written through.
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

uint32_t FileSize(const std::string& path) {
  if (path.empty()) return 0;
  // stat and an access check instead of opening the file: the answer is the same (a file we may
  // not read counts as 0), opening a pipe could block the UI thread, and a folder of many
  // thousands of files is added noticeably faster.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
      static_cast<uint64_t>(info.st_size) >= kFourGigabytes) {
    return 0;
  }
  if (::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0) return 0;
  return static_cast<uint32_t>(info.st_size);
}

const std::string& WorkFolder() {
  // Computed once, like the control's work folder at start-up.
  static const std::string folder = platform::TempFolder();
  return folder;
}

UploadEntry::UploadEntry(const std::string& path, const std::string& relativeName,
                         int16_t directoryMode, bool convertible, int16_t controlType) {
  UploadEntry::Init(path, relativeName, directoryMode, convertible, controlType);
}

int UploadEntry::GetKind() const { return 0; }

void UploadEntry::Init(const std::string& path, const std::string& relativeName,
                       int16_t directoryMode, bool convertible, int16_t controlType) {
  image_.SetSourcePath(path);
  image_.SetControlType(controlType);
  path_ = path;
  relativeName_ = relativeName;
  directoryMode_ = directoryMode;
  convertible_ = convertible;
  controlType_ = controlType;
  checkCode_ = -1;
  checkMessage_.clear();
  converted_ = false;
  size_ = 0;
  convertedSize_ = 0;
  exists_ = false;
  folder_.clear();
  fileName_.clear();
  baseName_.clear();
  uploadExtension_.clear();
  convertedPath_.clear();
  thumbnailPath_.clear();
  uploadFileName_.clear();
  convertedRelativeName_.clear();

  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return;

  folder_ = path.substr(0, slash);
  fileName_.assign(path, slash + 1, std::string::npos);
  fileName_.erase(std::remove(fileName_.begin(), fileName_.end(), ';'), fileName_.end());

  const size_t dot = fileName_.rfind('.');
  if (dot != std::string::npos) {
    baseName_ = fileName_.substr(0, dot);
    uploadExtension_ = convertible ? std::string("jpg") : fileName_.substr(dot + 1);
  } else {
    baseName_ = fileName_;
  }

  // Built by appending into one buffer each: a folder of many thousands of files is added
  // noticeably faster without the temporaries of chained "+".
  const std::string& workFolder = WorkFolder();
  convertedPath_.reserve(workFolder.size() + baseName_.size() + uploadExtension_.size() + 17);
  convertedPath_.append(workFolder)
      .append(baseName_)
      .append(".converted.")
      .append(uploadExtension_);
  thumbnailPath_.reserve(workFolder.size() + baseName_.size() + uploadExtension_.size() + 17);
  thumbnailPath_.append(workFolder)
      .append(baseName_)
      .append(".converted_small.")
      .append(uploadExtension_);
  uploadFileName_.reserve(baseName_.size() + uploadExtension_.size() + 1);
  uploadFileName_.append(baseName_).append(".").append(uploadExtension_);

  // Only a dot in the last name counts: a dot in a folder name ("B.d\IMG") must not cut the
  // folder, and a name without a dot still gets a name to upload its converted copy under.
  const size_t lastSeparator = relativeName.find_last_of("/\\");
  const size_t nameStart = lastSeparator == std::string::npos ? 0 : lastSeparator + 1;
  const size_t relativeDot = relativeName.rfind('.');
  if (relativeDot != std::string::npos && relativeDot >= nameStart) {
    convertedRelativeName_ = relativeName.substr(0, relativeDot + 1) + uploadExtension_;
  } else if (!relativeName.empty()) {
    convertedRelativeName_ = relativeName + "." + uploadExtension_;
  }

  size_ = FileSize(path);
  exists_ = size_ != 0;
}

std::string UploadEntry::GetDisplayName() const {
  switch (directoryMode_) {
    case platform::DirectoryMode::kPath:
      return path_;
    case platform::DirectoryMode::kRelativeName:
      return relativeName_;
    case platform::DirectoryMode::kFileName:
      return fileName_;
    default:
      return std::string();
  }
}

void UploadEntry::SetDirectoryMode(int16_t directoryMode) { directoryMode_ = directoryMode; }
int16_t UploadEntry::GetDirectoryMode() const { return directoryMode_; }
const std::string& UploadEntry::GetRelativeName() const { return relativeName_; }
const std::string& UploadEntry::GetConvertedRelativeName() const { return convertedRelativeName_; }
const std::string& UploadEntry::GetPath() const { return path_; }
const std::string& UploadEntry::GetBaseName() const { return baseName_; }
const std::string& UploadEntry::GetUploadExtension() const { return uploadExtension_; }
uint32_t UploadEntry::GetSize() const { return size_; }
bool UploadEntry::IsConverted() const { return converted_; }
const std::string& UploadEntry::GetConvertedPath() const { return convertedPath_; }
uint32_t UploadEntry::GetConvertedSize() const { return convertedSize_; }
const std::string& UploadEntry::GetThumbnailPath() const { return thumbnailPath_; }

void UploadEntry::SetCheckFileResult(int32_t code, const std::string& message) {
  checkCode_ = code;
  checkMessage_ = message;
}

void UploadEntry::GetCheckFileResult(int32_t& code, std::string& message) const {
  code = checkCode_;
  message = checkMessage_;
}

bool UploadEntry::IsImage() { return image_.IsImage(); }

std::unique_ptr<imaging::ThumbnailBitmap> UploadEntry::MakeThumbnail(int& width, int& height) {
  return image_.MakeThumbnailBitmap(width, height, thumbnailPath_);
}

void UploadEntry::ExpectConversion(const std::string& sizeSpec, int sizeType, int scaleDynamic,
                                   int thumbnailWidth, int thumbnailHeight) {
  image_.ExpectConversion(sizeSpec, sizeType, scaleDynamic, thumbnailWidth, thumbnailHeight);
}

std::string UploadEntry::GetImageFormat() { return image_.GetFormatName(); }

int UploadEntry::CreateConvertedCopy(const std::string& sizeSpec, int sizeType, int scaleDynamic,
                                     int convertSize) {
  // The entry describes this pass's copy only: after a failed pass it uploads its own file, not
  // what an earlier pass wrote under another name.
  converted_ = false;
  convertedSize_ = 0;
  if (PathTaken(convertedPath_)) {
    // Another entry of the same base name (or an earlier run) has the name: number the copy.
    const std::string first = convertedPath_;
    const size_t dot = first.rfind('.');
    const std::string stem = dot == std::string::npos ? first : first.substr(0, dot);
    const std::string tail = dot == std::string::npos ? std::string() : first.substr(dot);
    for (unsigned long n = 1;; ++n) {
      std::string candidate = stem;
      candidate.append("_").append(std::to_string(n)).append(tail);
      if (!PathTaken(candidate)) {
        convertedPath_ = std::move(candidate);
        break;
      }
    }
  }
  // The adapter takes the size as a signed int: a file past 2 GB must not read as a negative
  // size that "fits" any byte limit.
  const int fileSize = static_cast<int>(std::min<uint32_t>(size_, INT_MAX));
  const int result = image_.Convert(sizeSpec, sizeType, convertedPath_, fileSize,
                                    convertible_ ? 1 : 0, scaleDynamic, convertSize);
  if (result) {
    convertedSize_ = FileSize(convertedPath_);
    converted_ = convertedSize_ != 0;
  }
  return result;
}

}  // namespace uploadlist
