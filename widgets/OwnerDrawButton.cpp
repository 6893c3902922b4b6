/*
 * Paints a push button by hand and tracks hover itself. DrawItem copies the pressed, focused and
 * disabled state and the system colours into members that CurrentPair and the drawing helpers
 * read, so those run only after it. Mouse, focus, window and enable events start or end hover, and
 * disabling passes the focus on.
 */
#include "widgets/OwnerDrawButton.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>

#include "widgets/Drawing.h"

namespace widgets {
namespace {

// The focus rectangle's distance from the item rectangle.
constexpr int kFocusInset = 3;

}  // namespace

COwnerDrawButton::COwnerDrawButton(QWidget* parent, ButtonStyle style) : QPushButton(parent) {
  // Hover starts on a plain mouse move, so moves arrive without a button held.
  setMouseTracking(true);
  SetButtonStyle(style);
  // Reads the palette into system_ and sets all three colour pairs to button face and text.
  ResetColors();
}

COwnerDrawButton::~COwnerDrawButton() = default;

void COwnerDrawButton::SetText(const QString& text) {
  setText(text);
  UpdateAccessibleName();
  update();
}

void COwnerDrawButton::SetTooltipText(const QString& text) {
  tooltipText_ = text;
  UpdateAccessibleName();
}

void COwnerDrawButton::UpdateAccessibleName() {
  // A button without text is named by its tooltip text.
  setAccessibleName(text().isEmpty() ? tooltipText_ : text());
}

void COwnerDrawButton::SetChildId(int id) { setProperty(kChildIdProperty, id); }

// A missing property converts to 0, so a button never given an id reports 0.
int COwnerDrawButton::ChildId() const { return property(kChildIdProperty).toInt(); }

void COwnerDrawButton::SetButtonStyle(ButtonStyle style) {
  // Only DefaultPush marks the button default; every other style clears it.
  default_ = style == ButtonStyle::DefaultPush;
  setDefault(default_);
  update();
}

uint32_t COwnerDrawButton::DialogCode() const {
  return kDlgcButton | (default_ ? kDlgcDefPushButton : kDlgcUndefPushButton);
}

void COwnerDrawButton::SetColors(ColorState state, const ColorPair& pair) {
  switch (state) {
    case ColorState::HoverOrPressed:
      hoverPair_ = pair;
      break;
    case ColorState::Normal:
      normalPair_ = pair;
      break;
    case ColorState::Focused:
      focusPair_ = pair;
      break;
  }
  update();
}

ColorPair COwnerDrawButton::Colors(ColorState state) const {
  switch (state) {
    case ColorState::HoverOrPressed:
      return hoverPair_;
    case ColorState::Focused:
      return focusPair_;
    case ColorState::Normal:
      break;
  }
  return normalPair_;
}

void COwnerDrawButton::ResetColors() {
  system_ = SystemColors::From(palette());
  const ColorPair face{system_.buttonFace, system_.buttonText};
  hoverPair_ = normalPair_ = focusPair_ = face;
}

const ColorPair& COwnerDrawButton::CurrentPair() const {
  // Hover or press wins over focus, which wins over the normal pair.
  if (hover_ || pressed_) return hoverPair_;
  if (focused_) return focusPair_;
  return normalPair_;
}

void COwnerDrawButton::CancelHover() {
  if (!hover_) return;
  hover_ = false;
  update();
}

void COwnerDrawButton::StartHover(Qt::MouseButtons buttons) {
  if (ChildId() == kDropZoneButtonId) return;
  // A move with the left button held never starts hover, and a button already hovering is left
  // alone, so only the first plain move repaints.
  if ((buttons & Qt::LeftButton) && !hover_) return;
  if (hover_) return;
  hover_ = true;
  update();
}

void COwnerDrawButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DrawItem(painter, DrawRequest{rect(), isDown(), hasFocus(), !isEnabled()});
}

void COwnerDrawButton::DrawItem(QPainter& painter, const DrawRequest& request) {
  // These members feed CurrentPair and the drawing helpers below, so they must be set before any
  // of them runs.
  pressed_ = request.pressed;
  focused_ = request.focused;
  disabled_ = request.disabled;
  system_ = SystemColors::From(palette());

  QRect rect = request.rect;
  // DrawBackground may shrink rect by one pixel for its black frame, so the border and text are
  // placed inside that frame.
  DrawBackground(painter, rect);
  DrawBorder(painter, rect);
  const QString caption = text();
  if (!caption.isEmpty()) DrawText(painter, rect, caption);
  // The dotted focus rectangle shows only while focused and pressed, and on a flat button only
  // with flatFocus_.
  if (focused_ && pressed_ && (!flat_ || flatFocus_)) {
    const QRect focus = request.rect.adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset);
    painter.save();
    QPen dotted(CurrentPair().text, 1, Qt::DotLine);
    painter.setPen(dotted);
    painter.setBrush(Qt::NoBrush);
    // The pen draws one pixel past the rectangle's right and bottom, hence the shrink; a 40 x 20
    // button gets dots from 3,3 to 36,16.
    painter.drawRect(focus.adjusted(0, 0, -1, -1));
    painter.restore();
  }
}

void COwnerDrawButton::DrawBackground(QPainter& painter, QRect& rect) {
  // Non-flat buttons that are focused or default get a one-pixel black outline around everything
  // else.
  if (!flat_ && (focused_ || default_)) {
    Draw3dRect(painter, rect, Qt::black, Qt::black);
    rect.adjust(1, 1, -1, -1);
  }
  painter.fillRect(rect, CurrentPair().background);
}

void COwnerDrawButton::DrawBorder(QPainter& painter, const QRect& rect) {
  if (rect.width() < 2 || rect.height() < 2) return;
  const int left = rect.left(), top = rect.top(), right = rect.right(), bottom = rect.bottom();
  // Pressed: a non-flat button gets a flat shadow frame, a flat one with flatBorder_ a sunken one,
  // otherwise none.
  if (pressed_) {
    if (!flat_) {
      Draw3dRect(painter, rect, system_.buttonShadow, system_.buttonShadow);
    } else if (flatBorder_) {
      Draw3dRect(painter, rect, system_.buttonShadow, system_.highlight3D);
    }
    return;
  }
  if (!flat_) {
    // The raised frame: lit from the top left, two pixels deep.
    DrawLine(painter, {left, bottom}, {left, top}, system_.highlight3D);
    DrawLine(painter, {left, top}, {right - 1, top}, system_.highlight3D);
    DrawLine(painter, {left + 1, bottom - 1}, {left + 1, top + 1}, system_.light3D);
    DrawLine(painter, {left + 1, top + 1}, {right - 2, top + 1}, system_.light3D);
    DrawLine(painter, {left, bottom}, {right, bottom}, system_.darkShadow3D);
    DrawLine(painter, {right, bottom}, {right, top}, system_.darkShadow3D);
    DrawLine(painter, {left + 1, bottom - 1}, {right - 1, bottom - 1}, system_.buttonShadow);
    DrawLine(painter, {right - 1, bottom - 1}, {right - 1, top + 1}, system_.buttonShadow);
    return;
  }
  // Flat buttons show a raised frame only while hovered with flatBorder_ set.
  if (hover_ && flatBorder_) Draw3dRect(painter, rect, system_.highlight3D, system_.buttonShadow);
}

void COwnerDrawButton::DrawText(QPainter& painter, QRect rect, const QString& text) {
  if (pressed_) rect.translate(pressedTextOffset_);
  constexpr int kFlags = Qt::AlignCenter | Qt::TextWordWrap;
  painter.save();
  painter.setFont(font());
  // Disabled text is embossed: a highlight copy one pixel down and right, the shadow copy over it.
  if (disabled_) {
    painter.setPen(system_.highlight3D);
    painter.drawText(rect.translated(1, 1), kFlags, text);
    painter.setPen(system_.buttonShadow);
    painter.drawText(rect, kFlags, text);
  } else {
    painter.setPen(CurrentPair().text);
    painter.drawText(rect, kFlags, text);
  }
  painter.restore();
}

void COwnerDrawButton::mouseMoveEvent(QMouseEvent* event) {
  QPushButton::mouseMoveEvent(event);
  StartHover(event->buttons());
}

void COwnerDrawButton::leaveEvent(QEvent* event) {
  QPushButton::leaveEvent(event);
  CancelHover();
}

void COwnerDrawButton::focusOutEvent(QFocusEvent* event) {
  QPushButton::focusOutEvent(event);
  CancelHover();
}

void COwnerDrawButton::changeEvent(QEvent* event) {
  QPushButton::changeEvent(event);
  switch (event->type()) {
    case QEvent::EnabledChange:
      if (!isEnabled()) {
        PassFocusOn();
        CancelHover();
      }
      break;
    case QEvent::PaletteChange:
      // Every colour pair is reset to the new button colours, so pairs set through SetColors are
      // lost.
      ResetColors();
      update();
      break;
    case QEvent::ActivationChange:
      if (!isActiveWindow()) CancelHover();
      break;
    default:
      break;
  }
}

bool COwnerDrawButton::event(QEvent* event) {
  const bool handled = QPushButton::event(event);
  // A modal window opening over the button ends whatever the pointer was doing (cancel mode).
  if (event->type() == QEvent::WindowBlocked) CancelHover();
  return handled;
}

void COwnerDrawButton::PassFocusOn() {
  QWidget* parent = parentWidget();
  if (!parent) return;
  const QWidget* focus = QApplication::focusWidget();
  // Focus moves only when this button holds it or nothing does.
  if (focus != this && focus != nullptr) return;
  // Walks the focus chain once round to the first enabled, visible, tab-focusable sibling; with
  // none, the parent takes the focus.
  for (QWidget* next = nextInFocusChain(); next && next != this; next = next->nextInFocusChain()) {
    if (next->parentWidget() == parent && next->isEnabled() && next->isVisible() &&
        (next->focusPolicy() & Qt::TabFocus)) {
      next->setFocus(Qt::TabFocusReason);
      return;
    }
  }
  parent->setFocus(Qt::OtherFocusReason);
}

}  // namespace widgets
