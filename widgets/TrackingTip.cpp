/*
 * Builds the tracking tooltip as a parentless, frameless, top-most label styled like the system
 * tooltip; its owner places it with Track and shows or hides it with Activate.
 */
#include "widgets/TrackingTip.h"

#include <QToolTip>

namespace widgets {

CTrackingTip::CTrackingTip()
    : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus) {
  setObjectName(QStringLiteral("tooltips_class32"));
  setTextFormat(Qt::PlainText);
  setPalette(QToolTip::palette());
  setFont(QToolTip::font());
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setMargin(2);
  setWordWrap(false);
  setMaximumWidth(kMaxTipWidth);
  setAutoFillBackground(true);
  setAttribute(Qt::WA_ShowWithoutActivating);
}

void CTrackingTip::Track(const QPoint& screenPoint) { move(screenPoint); }

void CTrackingTip::Activate(bool active, const QString& text) {
  active_ = active;
  if (active) {
    setText(text);
    // Resizes to the new text before showing, so the tip never appears at the previous text's
    // size; the width stays capped by kMaxTipWidth.
    adjustSize();
    show();
    raise();
  } else {
    hide();
  }
}

}  // namespace widgets
