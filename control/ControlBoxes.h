#pragma once

#include <cstdint>
#include <string>

namespace uploadlist {
class UploadList;
}

namespace control {

// What the upload sequence asks of the transfer area box (the real one is CFileCollectorBox).
class IFileCollectorBox {
 public:
  virtual ~IFileCollectorBox() = default;
  // Empties the visible list and the upload list.
  virtual void ClearTransferList() = 0;
  // Tells the user why a file could not be converted (kind other than 1) or why its transfer
  // stopped (kind 1); only the single-image variant shows it.
  virtual void ShowConversionFailure(int kind, const std::string& fileName) = 0;
};

// What the upload sequence asks of the converter box (the real one is CConverterBox).
class IConverterBox {
 public:
  virtual ~IConverterBox() = default;
  virtual void Reset() = 0;
  // Converts the list's images into the work folder, pumping messages while it works. Answers
  // true on success; on failure `failureKind` and `failureText` say what failed (kind 1: the
  // user cancelled at that file, other kinds: it could not be converted).
  virtual bool Convert(uploadlist::UploadList& list, int& failureKind,
                       std::string& failureText) = 0;
};

// What the upload sequence and the view switch ask of the progress box (CProgressorBox).
class IProgressorBox {
 public:
  virtual ~IProgressorBox() = default;
  // Bars at zero, times unknown.
  virtual void Reset() = 0;
  // The bytes the drop-zone variant expects to send (its batch bar range).
  virtual void SetExpectedBytes(uint32_t bytes) = 0;
  // Runs the transfer over the list, pumping messages between blocks. Answers true when the
  // files were delivered (or nothing was left to send); otherwise `errorCode` and `errorText`
  // carry the failure as the transfer reports it.
  virtual bool RunTransfer(uploadlist::UploadList& list, int& errorCode,
                           std::string& errorText) = 0;
};

}  // namespace control
