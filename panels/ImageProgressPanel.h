#pragma once

#include "panels/ProgressPanel.h"

namespace panels {

// The single-image control's progress panel: one batch strip, the picture of the photo being
// sent when DisplayImageAtUpload asks for it, and the cancel button. Remaining times show as the
// mean of each second's estimates.
class CImageProgressPanel : public CProgressPanel {
  Q_OBJECT

 public:
  CImageProgressPanel(platform::IUploadControl& control, SecondsClock clock, QWidget* parent);

 protected:
  void LayoutChildren() override;
};

}  // namespace panels
