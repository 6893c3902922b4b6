/*
 * Lays out one batch strip and the cancel button from the panel's width; only the batch estimate
 * reaches the strip, and the per-file one is dropped.
 */
#include "panels/DropZoneProgressPanel.h"

#include <algorithm>

#include "platform/ProcessValues.h"
#include "widgets/Drawing.h"
#include "widgets/TipButton.h"

namespace panels {
namespace {

// The strip leaves this much room on the right for the cancel button.
constexpr int kButtonRoom = 110;

}  // namespace

CDropZoneProgressPanel::CDropZoneProgressPanel(platform::IUploadControl& control,
                                               SecondsClock clock, QWidget* parent)
    : CProgressPanel(control, std::move(clock), widgets::FromColorRef(platform::BackgroundColor()),
                     widgets::FromColorRef(platform::BackgroundColor()), false, parent) {
  batch_ = AddStrip(StripKind::Batch);
  LayoutChildren();
}

void CDropZoneProgressPanel::SetRemaining(int batchSeconds, int /*fileSeconds*/) {
  batch_->SetRemaining(batchSeconds);
}

void CDropZoneProgressPanel::LayoutChildren() {
  const int w = width();
  // A 500-wide panel gives a 390-wide strip at full height and the button at x 395, 100 by 20;
  // below 110 pixels the strip width stays at zero.
  batch_->setGeometry(0, 0, std::max(0, w - kButtonRoom), height());
  CancelButton()->setGeometry(w - 105, 10, 100, 20);
}

}  // namespace panels
