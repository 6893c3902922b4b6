#pragma once

namespace widgets {

// The box that takes the keyboard focus back to its transfer list when a press on one of its
// buttons is released outside the button (the transfer area box). UI thread only.
class ITransferListFocus {
 public:
  virtual ~ITransferListFocus() = default;
  virtual void FocusTransferList() = 0;
};

}  // namespace widgets
