#include "uploadlist/FormatSize.h"

#include <cstdio>

namespace uploadlist {

std::string FormatSize(uint32_t bytes, int unit) {
  unsigned shift = 0;
  const char* suffix = nullptr;
  if (unit == kSizeKilobytes) {
    shift = 10;
    suffix = " KB";
  } else if (unit == kSizeMegabytes) {
    shift = 20;
    suffix = " MB";
  } else {
    return std::string();
  }
  const uint32_t n = bytes >> shift;
  const uint32_t thousands = n / 1000;
  const uint32_t rest = n - 1000 * thousands;
  const uint32_t remainder = bytes - (n << shift);
  // remainder < 2^20, so ten times it still fits in 32 bits.
  const uint32_t tenth = (remainder * 10) >> shift;
  char text[48];
  if (thousands > 0) {
    std::snprintf(text, sizeof text, "%u.%.3u,%.1u%s", thousands, rest, tenth, suffix);
  } else {
    std::snprintf(text, sizeof text, "%u,%.1u%s", rest, tenth, suffix);
  }
  return text;
}

}  // namespace uploadlist
