#pragma once

#include <cstdint>
#include <string>

#include "control/ControlBoxes.h"
#include "platform/UploadControl.h"

namespace uploadlist {
class UploadList;
}

namespace control {

// The view modes of the control: which of its three boxes is shown.
constexpr int kViewFiles = 1;
constexpr int kViewConverter = 2;
constexpr int kViewProgress = 3;

// What the upload sequence needs of the control that runs it. The boxes are asked for anew at
// every step, because a page script may rebuild the control's windows while a step pumps.
class IUploadRunHost {
 public:
  virtual ~IUploadRunHost() = default;
  // The control's properties (ControlType, ConversionSize, MaxFileSize), its window and its
  // cancellation key.
  virtual platform::IUploadControl& Control() = 0;
  // The batch size-limit message, a format with one "%d".
  virtual std::string SizeLimitMessage() const = 0;
  // Shows the box of the mode and pumps pending messages.
  virtual void SetViewMode(int mode) = 0;
  virtual IFileCollectorBox& FileCollector() = 0;
  virtual IConverterBox& Converter() = 0;
  virtual IProgressorBox& Progressor() = 0;
};

// The upload sequence over one upload list: conversion, the drop-zone batch size rule, the
// transfer, and what the user is told afterwards. Runs on the UI thread and pumps messages, so
// the control's window may be destroyed meanwhile: whenever the cancellation registry reads the
// run's key as gone, it answers 0 at once without touching the boxes or the list.
// Answers 1 when the caller is to empty the list, else 0.
int RunUpload(IUploadRunHost& host, uploadlist::UploadList& list);

}  // namespace control
