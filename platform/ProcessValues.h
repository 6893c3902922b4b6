#pragma once

#include <cstdint>

namespace platform {

// Values shared by every control in the process (the last write wins). Thread-safe.

// The assumed transfer rate in bytes per second (a 32-bit float; default 56600).
float Bps();
void SetBps(float bytesPerSecond);

// The status box's conversion-size choice ("sizeType", default 2).
int SizeType();
void SetSizeType(int sizeType);

// The IsKorvoUser flag (0 at process start).
int16_t IsKorvoUser();
void SetIsKorvoUser(int16_t value);

// The background colour as a COLORREF: red in the low byte, then green, then blue.
uint32_t BackgroundColor();
void SetBackgroundColor(uint32_t colorRef);

constexpr uint32_t Rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }
constexpr uint32_t kDefaultBackground = Rgb(0xF5, 0xF8, 0xFE);  // 0xFEF8F5
constexpr uint32_t kKorvoBackground = Rgb(0xFF, 0xF8, 0xDF);    // 0xDFF8FF
constexpr float kDefaultBps = 56600.0f;

}  // namespace platform
