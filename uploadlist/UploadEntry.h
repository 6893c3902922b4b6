#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "imaging/ImageAdapter.h"
#include "imaging/ThumbnailBitmap.h"
#include "platform/ControlValues.h"

namespace uploadlist {

// One local file chosen for upload: its derived names, sizes, converted copy and check verdict.
// An entry owns its image adapter, and the adapter owns the converted copy it wrote (the copy is
// deleted with the entry), so entries move but never copy: two copies would both delete one file.
class UploadEntry {
 public:
  // Builds the entry and runs Init with the same arguments. Reads the file's size (a file that
  // cannot be opened, or of 4 GB or more, gets size 0). Writes nothing.
  UploadEntry(const std::string& path, const std::string& relativeName, int16_t directoryMode,
              bool convertible, int16_t controlType);
  virtual ~UploadEntry() = default;
  UploadEntry(UploadEntry&& other) noexcept = default;
  UploadEntry& operator=(UploadEntry&& other) noexcept = default;
  UploadEntry(const UploadEntry&) = delete;
  UploadEntry& operator=(const UploadEntry&) = delete;

  // Always 0; sent as the last value of each check line.
  virtual int GetKind() const;
  // Binds the entry afresh to `path`: forgets any earlier verdict, converted copy and image answer.
  virtual void Init(const std::string& path, const std::string& relativeName, int16_t directoryMode,
                    bool convertible, int16_t controlType);
  // The entry's key in the list: path (mode 1), relativeName (2), fileName (3), else empty.
  virtual std::string GetDisplayName() const;
  virtual void SetDirectoryMode(int16_t directoryMode);
  virtual int16_t GetDirectoryMode() const;
  // Local path with "/" for a file added by itself; inside a folder walk the top-level folder's
  // own name and the members below it, joined with "\" as the server expects them.
  virtual const std::string& GetRelativeName() const;
  virtual const std::string& GetConvertedRelativeName() const;
  virtual const std::string& GetPath() const;
  virtual const std::string& GetBaseName() const;
  virtual const std::string& GetUploadExtension() const;
  virtual uint32_t GetSize() const;
  virtual bool IsConverted() const;
  virtual const std::string& GetConvertedPath() const;
  virtual uint32_t GetConvertedSize() const;
  virtual const std::string& GetThumbnailPath() const;
  virtual void SetCheckFileResult(int32_t code, const std::string& message);
  virtual void GetCheckFileResult(int32_t& code, std::string& message) const;
  // Whether the file (or, after a JPEG conversion, its converted copy) is a readable image. The
  // adapter caches the answer, so only the first call reads the file.
  virtual bool IsImage();
  // A thumbnail fitted into width x height by the image adapter (see ImageAdapter::
  // MakeThumbnailBitmap); nullptr when the file is not a readable image.
  virtual std::unique_ptr<imaging::ThumbnailBitmap> MakeThumbnail(int& width, int& height);
  // Tells the image adapter what the conversion pass is about to ask of this file (the
  // conversion's box and a thumbnail of width x height, 0 x 0 for none), so that the file is
  // decoded once for the image test, the thumbnail and the copy together.
  void ExpectConversion(const std::string& sizeSpec, int sizeType, int scaleDynamic,
                        int thumbnailWidth, int thumbnailHeight);

  // The file name without folder, every ";" removed.
  const std::string& GetFileName() const { return fileName_; }
  // baseName + "." + uploadExtension: the name a converted copy is uploaded under.
  const std::string& GetUploadFileName() const { return uploadFileName_; }
  // Lower-case image format name ("jpeg", "png", ...); empty when the file is not an image.
  std::string GetImageFormat();
  // Writes the converted copy into the work folder under a name no other file has yet, and records
  // its size. Answers the image adapter's result (1 success, 0 failure).
  int CreateConvertedCopy(const std::string& sizeSpec, int sizeType, int scaleDynamic,
                          int convertSize);

  bool Exists() const { return exists_; }
  bool IsConvertible() const { return convertible_; }
  const std::string& GetFolder() const { return folder_; }
  int16_t GetControlType() const { return controlType_; }
  int32_t GetCheckCode() const { return checkCode_; }
  const std::string& GetCheckMessage() const { return checkMessage_; }
  // The entry's image adapter.
  imaging::ImageAdapter& Image() { return image_; }
  const imaging::ImageAdapter& Image() const { return image_; }

 private:
  bool exists_ = false;
  bool converted_ = false;
  bool convertible_ = false;
  int16_t directoryMode_ = platform::DirectoryMode::kNone;
  int16_t controlType_ = 0;
  int32_t checkCode_ = -1;
  uint32_t size_ = 0;
  uint32_t convertedSize_ = 0;
  std::string relativeName_;
  std::string convertedRelativeName_;
  std::string path_;
  std::string convertedPath_;
  std::string thumbnailPath_;
  std::string folder_;
  std::string fileName_;
  std::string uploadFileName_;
  std::string baseName_;
  std::string uploadExtension_;
  std::string checkMessage_;
  imaging::ImageAdapter image_;
};

// Size of a local file in bytes: 0 for empty text, for anything but a regular file, for a file
// that cannot be opened and for a file of 4 GB or more. Never blocks on a pipe or device.
uint32_t FileSize(const std::string& path);

// The folder converted copies and thumbnails are written to, with exactly one trailing "/".
const std::string& WorkFolder();

}  // namespace uploadlist
