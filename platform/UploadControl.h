#pragma once

#include <cstdint>
#include <string>

#include "platform/WindowHandle.h"

namespace platform {

// What the core (upload list, transfer, conversion) asks of the control that owns it: the
// control's property reads, the two outcome properties and the Refresh event, its cancellation
// key and the message pump. `CUploadCtrl` implements it; core tests hand in a fake.
// All calls are made on the UI thread.
class IUploadControl {
 public:
  virtual ~IUploadControl() = default;

  virtual std::string Server() const = 0;
  virtual std::string SID() const = 0;
  virtual std::string SI() const = 0;
  virtual std::string msgid() const = 0;
  virtual std::string URICheck() const = 0;
  virtual std::string URIUpload() const = 0;
  virtual int32_t UseCheck() const = 0;
  virtual int16_t RecursiveUpload() const = 0;
  virtual int16_t DirectoryMode() const = 0;
  virtual int16_t ControlType() const = 0;
  virtual int32_t DisplayImageAtUpload() const = 0;
  virtual int32_t DropDirectUpload() const = 0;
  virtual std::string ExtAllow() const = 0;
  virtual std::string ExtDeny() const = 0;
  virtual std::string ConvertExtAllow() const = 0;
  virtual int32_t MaxFileSize() const = 0;
  virtual int32_t MaxImageSize() const = 0;
  // The conversion size as the ConversionSize property reads it (may ask the transfer area).
  virtual std::string ConversionSize() const = 0;
  virtual int16_t ConversionSizeType() const = 0;
  virtual int32_t ConversionQualityActive() const = 0;
  virtual int32_t ConvertSize() const = 0;
  virtual int16_t ScaleDynamic() const = 0;
  virtual int16_t ShowPreview() const = 0;

  // The outcome the transfer reports to the page.
  virtual void SetPropRefresh(const std::string& text) = 0;
  virtual void SetPropRefreshErrorMsg(const std::string& text) = 0;
  virtual void FireRefresh(int16_t error, const std::string& errorMsg) = 0;

  // The control's window (0 before creation) and its cancellation key ("%x" of the handle).
  virtual WindowHandle Window() const = 0;
  virtual std::string CancelKey() const = 0;
  // Dispatches pending UI messages until none is left or the control's entry reads cancelled.
  virtual void PumpPendingMessages() = 0;
};

}  // namespace platform
