/*
 * A vertical split bar that turns a left-button drag into a new percentage share of the parent's
 * width and reports it on each move. A press records the press point and sets the dragging flag;
 * each move with the left button still held computes the share with DraggedPercentage, stores it
 * and emits Reported; the left-button release clears the flag. The share lives in percentage_,
 * which the parent can overwrite with SetPercentage between moves. Painting covers every pixel, as
 * the opaque-paint attribute requires.
 */
#include "widgets/SplitBar.h"

#include <QMouseEvent>
#include <QPainter>

#include "widgets/Drawing.h"
#include "widgets/OwnerDrawButton.h"
#include "widgets/SystemColors.h"

namespace widgets {

CSplitBar::CSplitBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CSplitBar"));
  setProperty(kChildIdProperty, kSplitBarId);
  setCursor(Qt::SizeHorCursor);
  // The paint event fills the whole rectangle, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Example: current 40, dx 30, width 400 gives 3000 / 400 = 7 and so 47; dx -30 gives -7 and so 33;
// current 93 with dx 40 gives 103, clamped to 95. A zero or negative width returns `current`
// unchanged.
int32_t CSplitBar::DraggedPercentage(int32_t current, int dx, int parentWidth) {
  if (parentWidth <= 0) return current;
  int32_t percentage = dx * 100 / parentWidth + current;
  if (percentage < kMinSplitPercentage) percentage = kMinSplitPercentage;
  if (percentage > kMaxSplitPercentage) percentage = kMaxSplitPercentage;
  return percentage;
}

void CSplitBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  // The press grabs the mouse until the release, so the drag goes on outside the bar.
  dragStart_ = event->position().toPoint();
  dragging_ = true;
}

void CSplitBar::mouseMoveEvent(QMouseEvent* event) {
  // Moves without a press on the bar, or after the left button was let go, change nothing.
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
  const QWidget* parent = parentWidget();
  if (!parent || parent->width() <= 0) return;
  // dx is measured in the bar's own coordinates from the press point and added to the stored
  // share, not to the share at the press.
  percentage_ = DraggedPercentage(percentage_, event->position().toPoint().x() - dragStart_.x(),
                                  parent->width());
  emit Reported(percentage_);
}

void CSplitBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_ = false;
  QWidget::mouseReleaseEvent(event);
}

void CSplitBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const SystemColors colors = SystemColors::From(palette());
  // The 3D edge takes the outermost pixel ring, and the menu colour fills the inside.
  Draw3dRect(painter, rect(), colors.buttonFace, colors.buttonShadow);
  painter.fillRect(rect().adjusted(1, 1, -1, -1), colors.menu);
}

}  // namespace widgets
