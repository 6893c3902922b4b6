/*
 * Holds each process-wide value in its own atomic. Each read or write is atomic by itself, but
 * there is no ordering between different values.
 */
#include "platform/ProcessValues.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<float> gBps{kDefaultBps};
// The size choice starts at 2, as the header states.
std::atomic<int> gSizeType{2};
std::atomic<int16_t> gKorvo{0};
std::atomic<uint32_t> gBackground{kDefaultBackground};
}  // namespace

float Bps() { return gBps.load(); }
void SetBps(float bytesPerSecond) { gBps.store(bytesPerSecond); }
int SizeType() { return gSizeType.load(); }
void SetSizeType(int sizeType) { gSizeType.store(sizeType); }
int16_t IsKorvoUser() { return gKorvo.load(); }
void SetIsKorvoUser(int16_t value) { gKorvo.store(value); }
uint32_t BackgroundColor() { return gBackground.load(); }
void SetBackgroundColor(uint32_t colorRef) { gBackground.store(colorRef); }

}  // namespace platform
