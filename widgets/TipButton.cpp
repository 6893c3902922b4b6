/*
 * A themed button that adds a delayed tracking tooltip and a special drop-zone look. A mouse move
 * notifies the hover panel, moves the tip under the pointer and, once per showing, arms a rest
 * timer. When that timer fires with the pointer still inside, the tip is shown and a hide timer
 * starts; when the hide timer fires, or on a left press or release, the tip is hidden and both
 * timers stop. The drop-zone button draws a strip with the arrow bitmap instead of a button. The
 * arrow comes from a skin file or, failing that, from the built-in bitmaps.
 */
#include "widgets/TipButton.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

#include "imaging/DIB.h"
#include "imaging/qt/DIBPainter.h"
#include "platform/ProcessValues.h"
#include "platform/WindowMessages.h"
#include "platform/qt/PrivateMessageEvent.h"
#include "widgets/BuiltinBitmaps.h"
#include "widgets/Drawing.h"
#include "widgets/SkinBitmapOwner.h"
#include "widgets/TrackingTip.h"

namespace widgets {
namespace {

// The drop-zone strip: a sunken white band along the top, the text beside the arrow.
constexpr int kStripBandHeight = 20;
constexpr int kStripTextLeft = 56;
constexpr int kStripTextTop = 3;
const QColor kStripOuterEdge(0x80, 0x80, 0x80);
const QColor kStripInnerEdge(0x40, 0x40, 0x40);
const QColor kStripInnerLight(0xD4, 0xD0, 0xC8);

}  // namespace

CTipButton::CTipButton(QWidget* parent, ButtonStyle style)
    : CThemedButton(parent, style),
      tip_(std::make_unique<CTrackingTip>()),
      pointerSource_([] { return QCursor::pos(); }) {
  SetTooltipText(QStringLiteral("test"));
  LoadBuiltinArrow();
}

CTipButton::~CTipButton() = default;

void CTipButton::SetTipText(int identifier, const QString& text) {
  tipIdentifier_ = identifier;
  SetTooltipText(text);
}

void CTipButton::SetHoverNotify(QWidget* panel, ISkinBitmapOwner* control) {
  hoverNotify_ = panel;
  control_ = control;
  // The arrow path is taken only when the control knows at least kArrowSlot + 1 slot paths.
  if (control_ && control_->SkinBitmapCount() > kArrowSlot) {
    SetSkinBitmap(kArrowSlot, control_->SkinBitmapPath(kArrowSlot));
  }
}

void CTipButton::LoadBuiltinArrow() {
  slotBitmap_ = BuiltinBitmap(DropArrowFor(platform::IsKorvoUser()));
}

void CTipButton::SetSkinBitmap(int slot, const std::string& path) {
  if (slot != kArrowSlot) return;
  slotBitmap_ = QImage();
  // An empty path means not fetched, so the built-in arrow is shown. An unreadable file also shows
  // the built-in arrow and asks the control to download the file again.
  if (path.empty()) {
    LoadBuiltinArrow();
  } else {
    imaging::CDIB file;
    QImage loaded;
    if (file.Load(path)) loaded = imaging::ToQImage(file);
    if (!loaded.isNull()) {
      slotBitmap_ = loaded;
    } else {
      LoadBuiltinArrow();
      if (control_) control_->RefetchSkinBitmap(kArrowSlot, kArrowFileName);
    }
  }
  update();
}

void CTipButton::SetStripText(const std::optional<QFont>& font, const QString& text) {
  stripFont_ = font;
  stripText_ = text;
  update();
}

bool CTipButton::IsTimerActive(TipTimer timer) const {
  return timer == TipTimer::Rest ? restTimer_.isActive() : hideTimer_.isActive();
}

void CTipButton::NotifyHover() {
  // The message is sent synchronously, so the panel handles it before this call returns. Nothing
  // is sent while no panel is set.
  if (!hoverNotify_) return;
  platform::PrivateMessageEvent message(platform::kMsgHover,
                                        static_cast<uintptr_t>(platform::kHoverCode),
                                        static_cast<intptr_t>(tipIdentifier_));
  QCoreApplication::sendEvent(hoverNotify_.data(), &message);
}

void CTipButton::ShowTip(bool show) {
  tip_->Activate(show, TooltipText());
  // Hiding also disarms, so the next pointer move can start a new rest period.
  shown_ = armed_ = show;
  if (show) {
    NotifyHover();
  } else {
    restTimer_.stop();
    hideTimer_.stop();
  }
}

void CTipButton::OnTimer(TipTimer timer) {
  if (timer == TipTimer::Rest) {
    restTimer_.stop();
    // When the pointer has left by the time the rest timer fires, nothing is shown.
    if (rect().contains(mapFromGlobal(pointerSource_()))) {
      ShowTip(true);
      hideTimer_.start(kTipShowMs, this);
    }
  } else {
    hideTimer_.stop();
    ShowTip(false);
  }
}

void CTipButton::timerEvent(QTimerEvent* event) {
  // Only the two tip timers are handled here; other timer ids go to the base class.
  if (event->timerId() == restTimer_.timerId()) {
    OnTimer(TipTimer::Rest);
  } else if (event->timerId() == hideTimer_.timerId()) {
    OnTimer(TipTimer::Hide);
  } else {
    CThemedButton::timerEvent(event);
  }
}

void CTipButton::mouseMoveEvent(QMouseEvent* event) {
  const QPoint screen = event->globalPosition().toPoint();
  NotifyHover();
  tip_->Track(screen + QPoint(0, kTipBelowPointer));
  // Only a real change of screen position arms the tip; repeated moves at the same point leave the
  // timers alone.
  if (screen != lastPoint_) {
    if (!shown_ && !armed_) {
      restTimer_.stop();
      hideTimer_.stop();
      armed_ = true;
      restTimer_.start(kTipRestMs, this);
    }
    lastPoint_ = screen;
  }
  // Chains to COwnerDrawButton for the hover look.
  COwnerDrawButton::mouseMoveEvent(event);
}

void CTipButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) ShowTip(false);
  QPushButton::mousePressEvent(event);
}

void CTipButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    ShowTip(false);
    // Releasing the drop-zone button turns drawing on again, and with it widget updates.
    if (ChildId() == kDropZoneButtonId) SetRedraw(true);
  }
  QPushButton::mouseReleaseEvent(event);
}

void CTipButton::SetRedraw(bool redraw) {
  redraw_ = redraw;
  // Turning drawing off also stops Qt from repainting the widget, not just DrawItem.
  setUpdatesEnabled(redraw);
}

// These four handlers go straight to QPushButton, past COwnerDrawButton's handlers.
void CTipButton::leaveEvent(QEvent* event) { QPushButton::leaveEvent(event); }

void CTipButton::focusOutEvent(QFocusEvent* event) { QPushButton::focusOutEvent(event); }

void CTipButton::changeEvent(QEvent* event) { QPushButton::changeEvent(event); }

bool CTipButton::event(QEvent* event) { return QPushButton::event(event); }

void CTipButton::DrawItem(QPainter& painter, const DrawRequest& request) {
  if (ChildId() != kDropZoneButtonId) {
    CThemedButton::DrawItem(painter, request);
    return;
  }
  // While drawing is off, the drop-zone button paints nothing at all.
  if (!redraw_) return;
  DrawDropZoneStrip(painter, request.rect);
}

void CTipButton::DrawDropZoneStrip(QPainter& painter, const QRect& rect) {
  const QColor background = FromColorRef(platform::BackgroundColor());
  painter.fillRect(rect, background);

  QImage arrow = slotBitmap_.copy();
  // The arrow's key colour is replaced with the strip background, but only inside the arrow's full
  // bitmap rectangle, and only in the copy.
  ReplaceKeyColor(arrow, QRect(0, 0, kDropArrowWidth, kDropArrowHeight), background);

  const QRect band(rect.left(), rect.top(), rect.width(), kStripBandHeight);
  painter.fillRect(band, Qt::white);
  const int left = band.left(), top = band.top(), right = band.right(), bottom = band.bottom();
  // Two outer lines in grey and two inner lines in dark grey along the left and top, then two
  // light lines along the inner bottom and right, give the band a sunken edge.
  DrawLine(painter, {left, bottom}, {left, top}, kStripOuterEdge);
  DrawLine(painter, {left, top}, {right, top}, kStripOuterEdge);
  DrawLine(painter, {left + 1, bottom - 1}, {left + 1, top + 1}, kStripInnerEdge);
  DrawLine(painter, {left + 1, top + 1}, {right - 1, top + 1}, kStripInnerEdge);
  DrawLine(painter, {left + 1, bottom - 1}, {right - 1, bottom - 1}, kStripInnerLight);
  DrawLine(painter, {right - 1, top + 1}, {right - 1, bottom - 1}, kStripInnerLight);

  // Saving and restoring keeps the strip font and black pen from reaching the arrow draw and later
  // painting.
  painter.save();
  if (stripFont_) painter.setFont(*stripFont_);
  painter.setPen(Qt::black);
  const QFontMetrics metrics(painter.font());
  // The baseline is placed at top + 3 + ascent, so the top of the text sits 3 pixels below the
  // strip's top edge.
  painter.drawText(
      QPoint(rect.left() + kStripTextLeft, rect.top() + kStripTextTop + metrics.ascent()),
      stripText_);
  painter.restore();

  // The arrow is drawn last, over the band, cropped to its shown size from its top-left corner.
  painter.drawImage(rect.topLeft(), arrow,
                    QRect(0, 0, kDropArrowShownWidth, kDropArrowShownHeight));
}

}  // namespace widgets
