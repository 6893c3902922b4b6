/*
 * A tip button whose release off itself focuses the target's transfer list; both handlers then
 * pass the event on.
 */
#include "widgets/DragTipButton.h"

#include <QMouseEvent>

#include "widgets/TransferListFocus.h"

namespace widgets {

CDragTipButton::CDragTipButton(QWidget* parent, ButtonStyle style) : CTipButton(parent, style) {}

void CDragTipButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && ChildId() == kDropZoneButtonId) SetRedraw(false);
  CTipButton::mousePressEvent(event);
}

void CDragTipButton::mouseReleaseEvent(QMouseEvent* event) {
  // Release positions are widget-relative, so outside rect() means the drag left the button.
  if (event->button() == Qt::LeftButton && target_ &&
      !rect().contains(event->position().toPoint())) {
    target_->FocusTransferList();
  }
  CTipButton::mouseReleaseEvent(event);
}

}  // namespace widgets
