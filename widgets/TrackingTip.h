#pragma once

#include <QLabel>

namespace widgets {

// A tracking tooltip of its own: a top-most window without parent that shows one text and is
// moved by its owner (the tip buttons move it 20 pixels below the pointer). Plain text, no
// mnemonic prefixes, at most kMaxTipWidth pixels wide. UI thread only.
class CTrackingTip : public QLabel {
  Q_OBJECT

 public:
  static constexpr int kMaxTipWidth = 400;

  CTrackingTip();

  // Moves the tip's top-left corner to `screenPoint`.
  void Track(const QPoint& screenPoint);
  // Shows the tip with `text` at its tracked place, or hides it.
  void Activate(bool active, const QString& text);
  bool IsActive() const { return active_; }

 private:
  bool active_ = false;
};

}  // namespace widgets
