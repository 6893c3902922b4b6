#pragma once

#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <cstdint>

#include "widgets/SystemColors.h"

namespace widgets {

// The child identifier of the drop-zone button, which never takes the hover look and draws the
// drop-zone strip.
inline constexpr int kDropZoneButtonId = 1061;

// The dynamic property that carries a window's child identifier (the window tree shows it).
inline constexpr char kChildIdProperty[] = "childId";

// The window style a button is created or restyled with.
enum class ButtonStyle { Push, DefaultPush };

// What the button answers the dialog manager: a button, and whether it is the default one.
inline constexpr uint32_t kDlgcButton = 0x2000;
inline constexpr uint32_t kDlgcDefPushButton = 0x0010;
inline constexpr uint32_t kDlgcUndefPushButton = 0x0020;

// The three (background, text) colour pairs of a button.
enum class ColorState { HoverOrPressed, Normal, Focused };
struct ColorPair {
  QColor background;
  QColor text;
};

// One drawing request: the item rectangle and the states to draw.
struct DrawRequest {
  QRect rect;
  bool pressed = false;
  bool focused = false;
  bool disabled = false;
};

// A push button that draws itself: background, border, text and focus rectangle, in that
// order, through steps that subclasses override; it keeps a hover look that starts on a mouse
// move and ends when CancelHover runs (mouse leave, focus loss, deactivation, a modal window,
// disabling, or the parent's call). Its accessible name is its caption, or its tooltip text
// when it has no caption. UI thread only.
class COwnerDrawButton : public QPushButton {
  Q_OBJECT

 public:
  explicit COwnerDrawButton(QWidget* parent = nullptr, ButtonStyle style = ButtonStyle::Push);
  ~COwnerDrawButton() override;

  // The caption; also the accessible name.
  void SetText(const QString& text);
  // The text that names the button for screen readers when it has no caption.
  void SetTooltipText(const QString& text);
  QString TooltipText() const { return tooltipText_; }

  void SetChildId(int id);
  int ChildId() const;

  // A default-push-button style sets the default flag, a plain one clears it.
  void SetButtonStyle(ButtonStyle style);
  bool IsDefault() const { return default_; }
  // The dialog manager's question: kDlgcButton plus the default or undefined push-button code.
  uint32_t DialogCode() const;

  void SetFlat(bool flat) {
    flat_ = flat;
    update();
  }
  bool IsFlat() const { return flat_; }
  void SetFlatBorder(bool flatBorder) {
    flatBorder_ = flatBorder;
    update();
  }
  bool HasFlatBorder() const { return flatBorder_; }
  void SetFlatFocus(bool flatFocus) {
    flatFocus_ = flatFocus;
    update();
  }
  void SetPressedTextOffset(QPoint offset) {
    pressedTextOffset_ = offset;
    update();
  }
  QPoint PressedTextOffset() const { return pressedTextOffset_; }

  void SetColors(ColorState state, const ColorPair& pair);
  ColorPair Colors(ColorState state) const;

  bool IsHover() const { return hover_; }
  // Clears the hover look and repaints, when it is set.
  void CancelHover();

  // Draws the whole button for one request, in the order background, border, text, focus
  // rectangle. The paint event makes the request from the widget's own states.
  virtual void DrawItem(QPainter& painter, const DrawRequest& request);

 protected:
  // The background step: fills `rect` (and, for a default or focused 3D button, first draws the
  // black outer frame and shrinks `rect` by one pixel on each side).
  virtual void DrawBackground(QPainter& painter, QRect& rect);
  // The border step: the frame for the current states.
  virtual void DrawBorder(QPainter& painter, const QRect& rect);
  // The text step: the caption, centred with word breaks, embossed when disabled.
  virtual void DrawText(QPainter& painter, QRect rect, const QString& text);

  // The hover start of a mouse move: nothing for the drop-zone button, nothing while the left
  // button is held without hover, nothing when hover is already set; else hover and repaint.
  void StartHover(Qt::MouseButtons buttons);
  // The background and text colours for the current states.
  const ColorPair& CurrentPair() const;
  void ResetColors();
  void UpdateAccessibleName();

  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

  // States of the drawing request being served.
  bool pressed_ = false;
  bool focused_ = false;
  bool disabled_ = false;
  bool hover_ = false;
  bool default_ = false;
  bool flat_ = false;
  bool flatBorder_ = true;
  bool flatFocus_ = false;
  QPoint pressedTextOffset_{1, 1};
  SystemColors system_;

 private:
  // Moves the focus on to the parent's next tab stop, or to the parent when there is none.
  void PassFocusOn();

  ColorPair hoverPair_;
  ColorPair normalPair_;
  ColorPair focusPair_;
  QString tooltipText_;
};

}  // namespace widgets
