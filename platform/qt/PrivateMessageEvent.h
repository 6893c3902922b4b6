#pragma once

#include <QEvent>
#include <cstdint>

namespace platform {

// A private window message (preview ready, hover, skin download) delivered to a widget as a
// posted event; the widget handles it in event() by checking type() == PrivateMessageEvent::Type().
class PrivateMessageEvent : public QEvent {
 public:
  PrivateMessageEvent(unsigned message, uintptr_t wParam, intptr_t lParam);

  // The event type, registered with Qt once per process.
  static QEvent::Type Type();

  unsigned Message() const { return message_; }
  uintptr_t WParam() const { return wParam_; }
  intptr_t LParam() const { return lParam_; }

 private:
  unsigned message_;
  uintptr_t wParam_;
  intptr_t lParam_;
};

}  // namespace platform
