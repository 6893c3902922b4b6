#include "platform/WindowHandle.h"

#include <atomic>
#include <cstdio>

namespace platform {

WindowHandle NewWindowHandle() {
  // Start well above small integers so a handle never looks like a count or an id in a dump.
  static std::atomic<WindowHandle> next{0x10000};
  return next.fetch_add(0x10, std::memory_order_relaxed);
}

std::string FormatCancelKey(WindowHandle handle) {
  char text[32];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(handle));
  return text;
}

}  // namespace platform
