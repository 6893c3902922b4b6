/*
 * A COwnerDrawButton whose background and border steps switch to the theme library when it reports
 * a themed desktop. In that case it fills the optional brush, opens theme data for the toolbar or
 * button class, draws the background for ThemeState and closes the data, and it draws no border.
 * Otherwise, and when the theme data cannot be opened, it falls back to the base class's 3D
 * drawing.
 */
#include "widgets/ThemedButton.h"

#include <QPainter>

namespace widgets {

CThemedButton::CThemedButton(QWidget* parent, ButtonStyle style) : COwnerDrawButton(parent, style) {
  // A new button starts without the flat border; SetThemeLibrary sets the flag again when the
  // library is absent or the desktop is unthemed.
  flatBorder_ = false;
}

void CThemedButton::SetThemeLibrary(const CThemeLibrary* library) {
  library_ = library;
  // A themed library leaves the flag as it was; it is never cleared here.
  if (!IsThemed()) flatBorder_ = true;
  update();
}

// The first state that holds wins: disabled, pressed, hover, focus, then default. A default button
// with the toolbar class is drawn as Defaulted only while it has the flat border.
ThemeButtonState CThemedButton::ThemeState() const {
  if (disabled_) return ThemeButtonState::Disabled;
  if (pressed_) return ThemeButtonState::Pressed;
  if (hover_) return ThemeButtonState::Hot;
  if (focused_) return ThemeButtonState::Defaulted;
  if (default_ && (!toolbarStyle_ || flatBorder_)) return ThemeButtonState::Defaulted;
  return ThemeButtonState::Normal;
}

void CThemedButton::DrawBackground(QPainter& painter, QRect& rect) {
  if (!IsThemed()) {
    COwnerDrawButton::DrawBackground(painter, rect);
    return;
  }
  // The brush is painted under the themed background, so a style that draws a translucent bevel
  // shows the brush and not the parent.
  if (backgroundBrush_.style() != Qt::NoBrush) painter.fillRect(rect, backgroundBrush_);
  ThemeHandle theme = library_->OpenThemeData(this, toolbarStyle_ ? "TOOLBAR" : "BUTTON");
  if (!theme) {
    COwnerDrawButton::DrawBackground(painter, rect);
    return;
  }
  library_->DrawThemeBackground(theme, this, painter, kPartPushButton,
                                static_cast<int>(ThemeState()), rect);
  library_->CloseThemeData(theme);
}

void CThemedButton::DrawBorder(QPainter& painter, const QRect& rect) {
  if (IsThemed()) return;
  COwnerDrawButton::DrawBorder(painter, rect);
}

}  // namespace widgets
