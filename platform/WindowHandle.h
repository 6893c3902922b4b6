#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A process-unique number naming one window; 0 means "no window".
using WindowHandle = std::uintptr_t;

// Hands out a fresh, never reused, non-zero window handle. Thread-safe.
WindowHandle NewWindowHandle();

// The cancellation key of a window: its handle in lower-case hexadecimal, no prefix, no padding.
std::string FormatCancelKey(WindowHandle handle);

}  // namespace platform
