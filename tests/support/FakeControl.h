/*
 * Implements platform::IUploadControl for tests. Each getter returns the public field of the same
 * name, so a test changes what the code under test reads just by assigning the field. The control
 * also owns a window handle whose formatted cancel key is registered with flag 0 while the object
 * lives. CloseWindow sets that flag to 1, and a test can call it from onPump to make a run see its
 * window close between message pumps.
 */
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/CancelRegistry.h"
#include "platform/PropertyValues.h"
#include "platform/UploadControl.h"
#include "platform/WindowHandle.h"

namespace testsupport {

// A control for core tests: plain members with the property table's initial values, the Refresh
// it was sent, and a pump that runs an optional hook (to cancel or close mid-run).
class FakeControl : public platform::IUploadControl {
 public:
  // window is declared last and is therefore initialised last, but the constructor body runs after
  // it, so CancelKey() can format the key from the new handle.
  FakeControl() : window(platform::NewWindowHandle()) {
    platform::SetCancelFlag(CancelKey(), 0);
  }
  // The key is removed on destruction, so the cancel registry holds an entry only while the
  // control exists.
  ~FakeControl() override { platform::RemoveCancelKey(CancelKey()); }

  using P = platform::Property;
  std::string server = platform::InitialText(P::Server);
  std::string sid = platform::InitialText(P::SID);
  // The msgid getter returns msgId, which starts from the table's initial value for msgid.
  std::string si = platform::InitialText(P::SI), msgId = platform::InitialText(P::msgid);
  std::string uriCheck = platform::InitialText(P::URICheck);
  std::string uriUpload = platform::InitialText(P::URIUpload);
  int32_t useCheck = platform::InitialNumber(P::UseCheck);
  int16_t recursiveUpload = platform::InitialShort(P::RecursiveUpload);
  int16_t directoryMode = platform::InitialShort(P::DirectoryMode);
  int16_t controlType = platform::InitialShort(P::ControlType);
  int32_t displayImageAtUpload = platform::InitialNumber(P::DisplayImageAtUpload);
  int32_t dropDirectUpload = platform::InitialNumber(P::DropDirectUpload);
  std::string extAllow = platform::InitialText(P::ExtAllow);
  std::string extDeny = platform::InitialText(P::ExtDeny);
  std::string convertExtAllow = platform::InitialText(P::ConvertExtAllow);
  int32_t maxFileSize = platform::InitialNumber(P::MaxFileSize);
  int32_t maxImageSize = platform::InitialNumber(P::MaxImageSize);
  std::string conversionSize = platform::InitialText(P::ConversionSize);
  int16_t conversionSizeType = platform::InitialShort(P::ConversionSizeType);
  int32_t conversionQualityActive = platform::InitialNumber(P::ConversionQualityActive);
  int32_t convertSize = platform::InitialNumber(P::ConvertSize);
  int16_t scaleDynamic = platform::InitialShort(P::ScaleDynamic);
  int16_t showPreview = platform::InitialShort(P::ShowPreview);

  std::string propRefresh, propRefreshErrorMsg;
  // One (error, message) pair per FireRefresh call, in the order fired.
  std::vector<std::pair<int16_t, std::string>> refreshEvents;
  // Counts PumpPendingMessages calls; onPump is empty by default and is called only when set.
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
  // The key is formatted from the window on every call, so it matches the key set in the
  // constructor and removed in the destructor.
  std::string CancelKey() const override { return platform::FormatCancelKey(window); }
  void PumpPendingMessages() override {
    ++pumps;
    if (onPump) onPump();
  }
  // Marks the control's window as gone, as window destruction does.
  void CloseWindow() { platform::SetCancelFlag(CancelKey(), 1); }
};

}  // namespace testsupport
