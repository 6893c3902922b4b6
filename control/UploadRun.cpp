#include "control/UploadRun.h"

#include "platform/CancelRegistry.h"
#include "platform/ControlValues.h"
#include "platform/DialogService.h"
#include "resources/StringIds.h"
#include "uploadlist/AdmissionRules.h"
#include "uploadlist/UploadList.h"

namespace control {
namespace {

constexpr int kCaptionHint = resources::kStringHintCaption;

}  // namespace

int RunUpload(IUploadRunHost& host, uploadlist::UploadList& list) {
  platform::IUploadControl& control = host.Control();
  // The key is copied: the control's own copy may be gone by the time a pump returns.
  const std::string key = control.CancelKey();
  auto gone = [&key] { return platform::IsCancelled(key) != 0; };
  int failureKind = 0;
  std::string failureText;

  const int16_t controlType = control.ControlType();
  const platform::ControlType variant = platform::ControlTypeOf(controlType);
  if (platform::HoldsControlType(controlType, platform::ControlType::Standard)) {
    if (!control.ConversionSize().empty()) {
      host.Converter().Reset();
      host.SetViewMode(kViewConverter);
      if (gone()) return 0;
      // The standard control drops the conversion's own failure report: it keeps the list and
      // goes back to the file view without a word.
      int conversionKind = 0;
      std::string conversionText;
      const bool converted = host.Converter().Convert(list, conversionKind, conversionText);
      if (gone()) return 0;
      if (!converted) {
        host.SetViewMode(kViewFiles);
        return 0;
      }
    }
  } else if (variant != platform::ControlType::Standard) {
    host.Converter().Reset();
    host.SetViewMode(kViewConverter);
    if (gone()) return 0;
    const bool converted = host.Converter().Convert(list, failureKind, failureText);
    if (gone()) return 0;
    if (!converted) {
      host.FileCollector().ClearTransferList();
      host.SetViewMode(kViewFiles);
      if (gone()) return 0;
      host.FileCollector().ShowConversionFailure(failureKind, failureText);
      return 0;
    }
  }
  if (gone()) return 0;

  if (variant == platform::ControlType::DropZone &&
      !uploadlist::ApplyBatchSizeRule(control, list, host.SizeLimitMessage())) {
    // The size dialog is modal and pumps: the page may have closed meanwhile.
    if (gone()) return 0;
    host.FileCollector().ClearTransferList();
    host.SetViewMode(kViewFiles);
    return 1;
  }
  if (gone()) return 0;

  failureKind = 0;
  host.Progressor().Reset();
  host.SetViewMode(kViewProgress);
  if (gone()) return 0;
  if (list.GetCount() == 0) {
    host.SetViewMode(kViewFiles);
    return 0;
  }
  const bool delivered = host.Progressor().RunTransfer(list, failureKind, failureText);
  if (gone()) return 0;
  if (delivered) {
    host.SetViewMode(kViewFiles);
    return 0;
  }

  if (variant != platform::ControlType::Standard) host.FileCollector().ClearTransferList();
  if (failureKind > 0) {
    host.FileCollector().ShowConversionFailure(failureKind, failureText);
  } else if (!failureText.empty()) {
    platform::ShowMessageText(0, failureText, kCaptionHint, platform::kMbInfoForeground);
    // The message box pumps while it is open.
    if (gone()) return 0;
  }
  host.SetViewMode(kViewFiles);
  return 0;
}

}  // namespace control
