#include "transfer/HeadlessTransfer.h"

#include "platform/CancelRegistry.h"

namespace transfer {

HeadlessControl::HeadlessControl() : window_(platform::NewWindowHandle()) {
  platform::SetCancelFlag(CancelKey(), 0);
}

HeadlessControl::~HeadlessControl() { platform::RemoveCancelKey(CancelKey()); }

std::string HeadlessControl::CancelKey() const { return platform::FormatCancelKey(window_); }

}  // namespace transfer
