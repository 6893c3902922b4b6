/*
 * Ties the control's cancellation entry to its lifetime: the constructor takes a fresh window
 * handle and registers that handle's key with flag 0, and the destructor removes the same key,
 * which CancelKey formats on demand.
 */
#include "transfer/HeadlessTransfer.h"

#include "platform/CancelRegistry.h"

namespace transfer {

HeadlessControl::HeadlessControl() : window_(platform::NewWindowHandle()) {
  platform::SetCancelFlag(platform::FormatCancelKey(window_), 0);
}

HeadlessControl::~HeadlessControl() {
  platform::RemoveCancelKey(platform::FormatCancelKey(window_));
}

std::string HeadlessControl::CancelKey() const { return platform::FormatCancelKey(window_); }

}  // namespace transfer
