#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/CancelRegistry.h"
#include "platform/UploadControl.h"
#include "platform/WindowHandle.h"

namespace testsupport {

// A control for core tests: plain members with the control's initial values, the Refresh events
// it was sent, and a pump that runs an optional hook (to cancel or close mid-run).
class FakeControl : public platform::IUploadControl {
 public:
  FakeControl() : window(platform::NewWindowHandle()) {
    platform::SetCancelFlag(CancelKey(), 0);
  }
  ~FakeControl() override { platform::RemoveCancelKey(CancelKey()); }

  std::string server = "http://localhost:12430/";
  std::string sid = "722625241749AF8C77F3BBBB420AFA4D084505";
  std::string si, msgId;
  std::string uriCheck = "URI_Check";
  std::string uriUpload = "transfer/upload/380";
  int32_t useCheck = 1;
  int16_t recursiveUpload = 0;
  int16_t directoryMode = 3;
  int16_t controlType = 0;
  int32_t displayImageAtUpload = 1;
  int32_t dropDirectUpload = 0;
  std::string extAllow, extDeny, convertExtAllow;
  int32_t maxFileSize = 0;
  int32_t maxImageSize = 4;
  std::string conversionSize = "800x600";
  int16_t conversionSizeType = 2;
  int32_t conversionQualityActive = 0;
  int32_t convertSize = 20480;
  int16_t scaleDynamic = 1;
  int16_t showPreview = 0;

  std::string propRefresh, propRefreshErrorMsg;
  std::vector<std::pair<int16_t, std::string>> refreshEvents;
  int pumps = 0;
  std::function<void()> onPump;
  platform::WindowHandle window;

  std::string Server() const override { return server; }
  std::string SID() const override { return sid; }
  std::string SI() const override { return si; }
  std::string msgid() const override { return msgId; }
  std::string URICheck() const override { return uriCheck; }
  std::string URIUpload() const override { return uriUpload; }
  int32_t UseCheck() const override { return useCheck; }
  int16_t RecursiveUpload() const override { return recursiveUpload; }
  int16_t DirectoryMode() const override { return directoryMode; }
  int16_t ControlType() const override { return controlType; }
  int32_t DisplayImageAtUpload() const override { return displayImageAtUpload; }
  int32_t DropDirectUpload() const override { return dropDirectUpload; }
  std::string ExtAllow() const override { return extAllow; }
  std::string ExtDeny() const override { return extDeny; }
  std::string ConvertExtAllow() const override { return convertExtAllow; }
  int32_t MaxFileSize() const override { return maxFileSize; }
  int32_t MaxImageSize() const override { return maxImageSize; }
  std::string ConversionSize() const override { return conversionSize; }
  int16_t ConversionSizeType() const override { return conversionSizeType; }
  int32_t ConversionQualityActive() const override { return conversionQualityActive; }
  int32_t ConvertSize() const override { return convertSize; }
  int16_t ScaleDynamic() const override { return scaleDynamic; }
  int16_t ShowPreview() const override { return showPreview; }

  void SetPropRefresh(const std::string& text) override { propRefresh = text; }
  void SetPropRefreshErrorMsg(const std::string& text) override { propRefreshErrorMsg = text; }
  void FireRefresh(int16_t error, const std::string& errorMsg) override {
    refreshEvents.emplace_back(error, errorMsg);
  }
  platform::WindowHandle Window() const override { return window; }
  std::string CancelKey() const override { return platform::FormatCancelKey(window); }
  void PumpPendingMessages() override {
    ++pumps;
    if (onPump) onPump();
  }
  // Marks the control's window as gone, as window destruction does.
  void CloseWindow() { platform::SetCancelFlag(CancelKey(), 1); }
};

}  // namespace testsupport
