/*
 * Lays out the single-image progress panel: its batch strip near the vertical middle, the cancel
 * button, and an image area sized by displayImage_.
 */
#include "panels/ImageProgressPanel.h"

#include "platform/ProcessValues.h"
#include "widgets/Drawing.h"

namespace panels {
namespace {

constexpr int kStripHeight = 80;
// DisplayImageAtUpload 1 leaves this much of the panel's height to the strip and the button.
constexpr int kStripAndButton = 195;

}  // namespace

CImageProgressPanel::CImageProgressPanel(platform::IUploadControl& control, SecondsClock clock,
                                         QWidget* parent)
    : CProgressPanel(control, std::move(clock), widgets::FromColorRef(platform::BackgroundColor()),
                     widgets::FromColorRef(platform::BackgroundColor()), true, parent) {
  batch_ = AddStrip(StripKind::Batch);
  LayoutChildren();
}

void CImageProgressPanel::LayoutChildren() {
  const int w = width();
  const int h = height();
  const int m = h / 2 - 22;
  // For h = 300, m = 128 and the strip's top is 88; for h = 100, m - 40 = -12 is clamped to 0.
  batch_->setGeometry(0, m - 40 < 0 ? 0 : m - 40, w, kStripHeight);
  PlaceCancelButton();
  int imageHeight = 0;
  int imageWidth = 0;
  // With 1 the image gets h - 195 (205 for h = 400); any other non-zero value gets the whole
  // panel, and 0 gets no area.
  if (displayImage_ == 1) {
    imageHeight = h - kStripAndButton;
    imageWidth = w;
  } else if (displayImage_ != 0) {
    imageHeight = h;
    imageWidth = w;
  }
  PlaceImage(imageHeight, imageWidth);
}

}  // namespace panels
