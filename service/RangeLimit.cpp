/*
 * Keeps the range list only when it is empty or single, or at most kMaxRanges sorted ranges that
 * are valid and do not overlap; otherwise it clears the list.
 */
#include "service/RangeLimit.h"

#include <algorithm>

namespace service {

bool LimitRanges(httplib::Ranges& ranges) {
  if (ranges.size() <= 1) return true;
  bool keep = ranges.size() <= kMaxRanges;
  for (const auto& range : ranges) {
    keep = keep && range.first >= 0 && range.second >= range.first;
  }
  if (keep) {
    httplib::Ranges sorted = ranges;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 1; i < sorted.size() && keep; ++i) {
      // Sorted "0-99,100-199" is kept, but "0-99,99-199" fails because 99 > 99 is false.
      keep = sorted[i].first > sorted[i - 1].second;
    }
  }
  if (!keep) ranges.clear();
  return keep;
}

}  // namespace service
