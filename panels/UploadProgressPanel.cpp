/*
 * Lays out the standard control's progress panel: the batch and file strips, the cancel button and
 * the upload picture.
 */
#include "panels/UploadProgressPanel.h"

namespace panels {
namespace {

constexpr int kStripHeight = 55;
// DisplayImageAtUpload 1 leaves this much of the panel's height to the strips and the button.
constexpr int kStripsAndButton = 145;

}  // namespace

CUploadProgressPanel::CUploadProgressPanel(platform::IUploadControl& control, SecondsClock clock,
                                           QWidget* parent)
    : CProgressPanel(control, std::move(clock), Qt::white, Qt::white, true, parent) {
  batch_ = AddStrip(StripKind::Batch);
  file_ = AddStrip(StripKind::File);
  LayoutChildren();
}

void CUploadProgressPanel::LayoutChildren() {
  const int w = width();
  const int h = height();
  int imageHeight = 0;
  int imageWidth = 0;
  // At 0 there is no picture; at 1 the picture gets the height the strips and button leave; any
  // other value gives it the whole panel.
  if (displayImage_ == 1) {
    imageHeight = h - kStripsAndButton;
    imageWidth = w;
  } else if (displayImage_ != 0) {
    imageHeight = h;
    imageWidth = w;
  }
  // With h=300 and mode 1, imageHeight is 155 and a=(300-155-30)/2-2=55, so the batch strip sits
  // at y 0 and the file strip at y 60.
  const int a = (h - imageHeight - 30) / 2 - 2;
  batch_->setGeometry(0, a - kStripHeight, w, kStripHeight);
  file_->setGeometry(0, a + 5, w, kStripHeight);
  PlaceCancelButton();
  PlaceImage(imageHeight, imageWidth);
}

}  // namespace panels
