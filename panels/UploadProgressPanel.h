#pragma once

#include "panels/ProgressPanel.h"

namespace panels {

// The standard control's progress panel: a strip for the batch, one for the current file, the
// picture of the file being sent below them when DisplayImageAtUpload asks for it, and the
// cancel button at the bottom. Remaining times show as the mean of each second's estimates.
class CUploadProgressPanel : public CProgressPanel {
  Q_OBJECT

 public:
  CUploadProgressPanel(platform::IUploadControl& control, SecondsClock clock, QWidget* parent);

 protected:
  void LayoutChildren() override;
};

}  // namespace panels
