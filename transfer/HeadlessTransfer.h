#pragma once

#include <cstdint>
#include <string>

#include "platform/UploadControl.h"
#include "transfer/TransferOwner.h"

namespace transfer {

// A control without a window, for running uploads outside any user interface (benchmarks,
// command-line tools): plain property values (the control's initial ones, except that the check
// exchange is off), a pump that does nothing, and the outcome properties kept for reading.
// Registers its cancellation key for its life.
class HeadlessControl : public platform::IUploadControl {
 public:
  HeadlessControl();
  ~HeadlessControl() override;
  HeadlessControl(const HeadlessControl&) = delete;
  HeadlessControl& operator=(const HeadlessControl&) = delete;

  std::string server = "http://localhost:12430/";
  std::string sid = "722625241749AF8C77F3BBBB420AFA4D084505";
  std::string si, msgId;
  std::string uriCheck = "URI_Check";
  std::string uriUpload = "transfer/upload/380";
  int32_t useCheck = 0;
  int16_t recursiveUpload = 0;
  int16_t controlType = 0;
  std::string propRefresh, propRefreshErrorMsg;
  int refreshCount = 0;

  std::string Server() const override { return server; }
  std::string SID() const override { return sid; }
  std::string SI() const override { return si; }
  std::string msgid() const override { return msgId; }
  std::string URICheck() const override { return uriCheck; }
  std::string URIUpload() const override { return uriUpload; }
  int32_t UseCheck() const override { return useCheck; }
  int16_t RecursiveUpload() const override { return recursiveUpload; }
  int16_t DirectoryMode() const override { return 3; }
  int16_t ControlType() const override { return controlType; }
  int32_t DisplayImageAtUpload() const override { return 0; }
  int32_t DropDirectUpload() const override { return 0; }
  std::string ExtAllow() const override { return {}; }
  std::string ExtDeny() const override { return {}; }
  std::string ConvertExtAllow() const override { return {}; }
  int32_t MaxFileSize() const override { return 0; }
  int32_t MaxImageSize() const override { return 0; }
  std::string ConversionSize() const override { return {}; }
  int16_t ConversionSizeType() const override { return 2; }
  int32_t ConversionQualityActive() const override { return 0; }
  int32_t ConvertSize() const override { return 20480; }
  int16_t ScaleDynamic() const override { return 1; }
  int16_t ShowPreview() const override { return 0; }
  void SetPropRefresh(const std::string& text) override { propRefresh = text; }
  void SetPropRefreshErrorMsg(const std::string& text) override { propRefreshErrorMsg = text; }
  void FireRefresh(int16_t, const std::string&) override { ++refreshCount; }
  platform::WindowHandle Window() const override { return window_; }
  std::string CancelKey() const override;
  void PumpPendingMessages() override {}

 private:
  platform::WindowHandle window_;
};

// An owner panel that shows nothing: it answers the server address from the control's Server
// text and drops every progress report.
class NullTransferOwner : public ITransferOwner {
 public:
  explicit NullTransferOwner(platform::IUploadControl& control) : control_(control) {}
  platform::IUploadControl& Control() override { return control_; }
  ServerAddress GetServerAddress() override { return ParseServerAddress(control_.Server()); }
  void SetTotals(uint32_t, uint32_t) override {}
  void SetFile(const std::string&, uint32_t, uint32_t, int, int) override {}
  void SetProgress(int, int, uint32_t, uint32_t) override {}
  void SetRemaining(int, int) override {}

 private:
  platform::IUploadControl& control_;
};

}  // namespace transfer
