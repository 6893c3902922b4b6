#pragma once

#include <QBasicTimer>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "widgets/ThemedButton.h"

namespace widgets {

class CTrackingTip;
class ISkinBitmapOwner;

// The tip buttons' timers: the rest before the tip shows, and how long it stays.
enum class TipTimer { Rest = 1, Hide = 2 };
inline constexpr int kTipRestMs = 1000;
inline constexpr int kTipShowMs = 5000;
// The tip's distance below the pointer.
inline constexpr int kTipBelowPointer = 20;
// The one skin-bitmap slot of a tip button (the drop-zone arrow) and the file the skin server
// is asked for when its file cannot be loaded.
inline constexpr int kArrowSlot = 3;
inline constexpr char kArrowFileName[] = "arrow.bmp";

// A themed button with a tooltip that shows once the pointer has rested on it for a second,
// stays 20 pixels below the pointer and follows it, and hides after five seconds or on a press
// or release. Every mouse move and every shown tip tells the hover-notify panel (message
// 1127/1060 with the tip identifier), which answers with ShowTip(false) on its other buttons and
// cancels their hover when the pointer moves over the panel itself: the button learns nothing
// of the pointer leaving it. A fresh button is armed, so its first tip shows only after its panel
// has called ShowTip(false). The button with child identifier 1061 draws the drop-zone strip:
// the arrow bitmap with its pure red in the background colour, then a sunken white band with the
// strip text. UI thread only.
class CTipButton : public CThemedButton {
  Q_OBJECT

 public:
  explicit CTipButton(QWidget* parent = nullptr, ButtonStyle style = ButtonStyle::Push);
  ~CTipButton() override;

  // The tip identifier sent with the hover message and the tooltip's text (also the
  // accessible name when the button has no caption).
  void SetTipText(int identifier, const QString& text);
  int TipIdentifier() const { return tipIdentifier_; }
  QString TipText() const { return TooltipText(); }
  // The panel told of hovering, and the control that fetches skin bitmaps (either may be
  // nullptr). When the control already knows more than three slot paths, the arrow is taken
  // from its slot-3 path at once.
  void SetHoverNotify(QWidget* panel, ISkinBitmapOwner* control);
  // Slot 3 only: an empty path gives the built-in arrow; a file that cannot be loaded as a
  // bitmap gives the built-in arrow and asks the control to fetch "arrow.bmp" again.
  void SetSkinBitmap(int slot, const std::string& path);
  const QImage& SlotBitmap() const { return slotBitmap_; }
  // Shows or hides the tooltip; shown and armed both take the value. Showing tells the panel;
  // hiding stops both timers.
  void ShowTip(bool show);
  // The font (when given) and text of the drop-zone strip.
  void SetStripText(const std::optional<QFont>& font, const QString& text);

  bool IsShown() const { return shown_; }
  bool IsArmed() const { return armed_; }
  bool IsTimerActive(TipTimer timer) const;
  bool MayRedrawStrip() const { return redraw_; }
  const CTrackingTip& Tooltip() const { return *tip_; }

  // Where the pointer is on the screen; the system's cursor unless a test hands in its own.
  void SetPointerSource(std::function<QPoint()> source) { pointerSource_ = std::move(source); }
  // What the expiry of a timer does (the timer event calls it).
  void OnTimer(TipTimer timer);

  void DrawItem(QPainter& painter, const DrawRequest& request) override;

 protected:
  void SetRedraw(bool redraw);
  // The drop-zone strip over the whole of `rect`.
  void DrawDropZoneStrip(QPainter& painter, const QRect& rect);

  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  // The tip buttons keep the hover look until their panel cancels it: leaving, focus loss,
  // deactivation and palette changes take the plain button's handling.
  void leaveEvent(QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void NotifyHover();
  void LoadBuiltinArrow();

  int tipIdentifier_ = 0;
  bool shown_ = false;
  bool armed_ = true;
  QPoint lastPoint_{0, 0};
  std::unique_ptr<CTrackingTip> tip_;
  QPointer<QWidget> hoverNotify_;
  ISkinBitmapOwner* control_ = nullptr;
  QImage slotBitmap_;
  std::optional<QFont> stripFont_;
  QString stripText_;
  bool redraw_ = true;
  QBasicTimer restTimer_;
  QBasicTimer hideTimer_;
  std::function<QPoint()> pointerSource_;
};

}  // namespace widgets
