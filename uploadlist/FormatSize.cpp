/*
 * Renders a byte count as German-style text in KB or MB, with the whole part, an optional
 * thousands group and one truncated decimal digit. For 1234567 bytes in KB, n is 1205 and the
 * remainder is 647. The tenth is 6470 >> 10, which is 6, giving "1.205,6 KB".
 */
#include "uploadlist/FormatSize.h"

#include <cstdio>

namespace uploadlist {

std::string FormatSize(uint64_t bytes, int unit) {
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
  const uint64_t n = bytes >> shift;
  const unsigned long long thousands = n / 1000;
  const unsigned rest = static_cast<unsigned>(n - 1000 * thousands);
  const uint64_t remainder = bytes - (n << shift);
  // remainder < 2^20, so ten times it stays far inside 64 bits.
  const unsigned tenth = static_cast<unsigned>((remainder * 10) >> shift);
  char text[48];
  if (thousands > 0) {
    // "%.3u" pads the group to three digits, so 1005 KB prints as "1.005,x KB".
    std::snprintf(text, sizeof text, "%llu.%.3u,%.1u%s", thousands, rest, tenth, suffix);
  } else {
    std::snprintf(text, sizeof text, "%u,%.1u%s", rest, tenth, suffix);
  }
  return text;
}

}  // namespace uploadlist
