/*
 * Supplies a windowless upload control and a silent owner so that an upload can run with nothing
 * shown. HeadlessControl keeps the properties a caller may want to change as public fields seeded
 * from the initial values, and answers every other property straight from those initial values. It
 * also stores the refresh text, the error text and a refresh count as the upload reports them.
 * NullTransferOwner wraps a control by reference, derives the server address from the control's
 * Server text, and ignores totals, file and progress reports.
 */
#pragma once

#include <cstdint>
#include <string>

#include "platform/PropertyValues.h"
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

  using P = platform::Property;
  // These public fields, seeded from the initial values, may be changed by a caller before an
  // upload, and the matching getters answer them as they stand.
  std::string server = platform::InitialText(P::Server);
  std::string sid = platform::InitialText(P::SID);
  std::string si = platform::InitialText(P::SI), msgId = platform::InitialText(P::msgid);
  std::string uriCheck = platform::InitialText(P::URICheck);
  std::string uriUpload = platform::InitialText(P::URIUpload);
  int32_t useCheck = 0;
  int16_t recursiveUpload = platform::InitialShort(P::RecursiveUpload);
  int16_t controlType = platform::InitialShort(P::ControlType);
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
  // Properties without a field are read from the initial values on every call, so they cannot be
  // changed here.
  int16_t DirectoryMode() const override { return platform::InitialShort(P::DirectoryMode); }
  int16_t ControlType() const override { return controlType; }
  int32_t DisplayImageAtUpload() const override {
    return platform::InitialNumber(P::DisplayImageAtUpload);
  }
  int32_t DropDirectUpload() const override { return platform::InitialNumber(P::DropDirectUpload); }
  std::string ExtAllow() const override { return platform::InitialText(P::ExtAllow); }
  std::string ExtDeny() const override { return platform::InitialText(P::ExtDeny); }
  std::string ConvertExtAllow() const override { return platform::InitialText(P::ConvertExtAllow); }
  int32_t MaxFileSize() const override { return platform::InitialNumber(P::MaxFileSize); }
  int32_t MaxImageSize() const override { return platform::InitialNumber(P::MaxImageSize); }
  std::string ConversionSize() const override { return platform::InitialText(P::ConversionSize); }
  int16_t ConversionSizeType() const override {
    return platform::InitialShort(P::ConversionSizeType);
  }
  int32_t ConversionQualityActive() const override {
    return platform::InitialNumber(P::ConversionQualityActive);
  }
  int32_t ConvertSize() const override { return platform::InitialNumber(P::ConvertSize); }
  int16_t ScaleDynamic() const override { return platform::InitialShort(P::ScaleDynamic); }
  int16_t ShowPreview() const override { return platform::InitialShort(P::ShowPreview); }
  // The upload's outcome lands in these fields for reading afterwards; FireRefresh keeps only a
  // count and drops its arguments.
  void SetPropRefresh(const std::string& text) override { propRefresh = text; }
  void SetPropRefreshErrorMsg(const std::string& text) override { propRefreshErrorMsg = text; }
  void FireRefresh(int16_t, const std::string&) override { ++refreshCount; }
  platform::WindowHandle Window() const override { return window_; }
  std::string CancelKey() const override;
  void PumpPendingMessages() override {}

 private:
  // Set once at construction; it is also the base of the cancellation key.
  platform::WindowHandle window_;
};

// An owner panel that shows nothing: it answers the server address from the control's Server
// text and drops every progress report.
class NullTransferOwner : public ITransferOwner {
 public:
  // Holds the control by reference, so the control must outlive the owner.
  explicit NullTransferOwner(platform::IUploadControl& control) : control_(control) {}
  platform::IUploadControl& Control() override { return control_; }
  // Parsed from the current Server text on each call, so a change to the control's server field
  // shows in later calls.
  ServerAddress GetServerAddress() override { return ParseServerAddress(control_.Server()); }
  void SetTotals(uint32_t, uint32_t) override {}
  void SetFile(const std::string&, uint32_t, uint32_t, int, int) override {}
  void SetProgress(int, int, uint32_t, uint32_t) override {}
  void SetRemaining(int, int) override {}

 private:
  platform::IUploadControl& control_;
};

}  // namespace transfer
