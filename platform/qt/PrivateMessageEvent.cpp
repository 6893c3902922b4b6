/*
 * Builds the posted event that carries a private message; its event type is registered on the
 * first Type() call and reused.
 */
#include "platform/qt/PrivateMessageEvent.h"

namespace platform {

PrivateMessageEvent::PrivateMessageEvent(unsigned message, uintptr_t wParam, intptr_t lParam)
    : QEvent(Type()), message_(message), wParam_(wParam), lParam_(lParam) {}

QEvent::Type PrivateMessageEvent::Type() {
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

}  // namespace platform
