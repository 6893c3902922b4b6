#pragma once

#include "widgets/TipButton.h"

namespace widgets {

class ITransferListFocus;

// A tip button that hands the keyboard focus to the transfer list when a press on it is
// released outside it (the user dragged off the button), and whose drop-zone strip is not
// redrawn while it is pressed. UI thread only.
class CDragTipButton : public CTipButton {
  Q_OBJECT

 public:
  explicit CDragTipButton(QWidget* parent = nullptr, ButtonStyle style = ButtonStyle::Push);

  // The box whose FocusTransferList is called (not owned; may be nullptr).
  void SetTarget(ITransferListFocus* target) { target_ = target; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  ITransferListFocus* target_ = nullptr;
};

}  // namespace widgets
