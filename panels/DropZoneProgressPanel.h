#pragma once

#include "panels/ProgressPanel.h"

namespace panels {

// The drop zone's progress panel: one batch strip beside the cancel button. Its remaining time
// shows the batch estimate of each step as it comes.
class CDropZoneProgressPanel : public CProgressPanel {
  Q_OBJECT

 public:
  CDropZoneProgressPanel(platform::IUploadControl& control, SecondsClock clock, QWidget* parent);

  void SetRemaining(int batchSeconds, int fileSeconds) override;

 protected:
  void LayoutChildren() override;
};

}  // namespace panels
