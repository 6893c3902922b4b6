/*
 * Checks that LimitRanges returns true and leaves the ranges unchanged for none, a single range of
 * any form, or up to eight disjoint closed ranges in any order. It returns false and empties the
 * list for nine ranges, overlapping or shared bytes, or an open or suffix range among others.
 */
#include <gtest/gtest.h>

#include "service/RangeLimit.h"

using service::LimitRanges;

TEST(RangeLimit, KeepsOnlyRangesThatCannotOutgrowTheFile) {
  struct Case {
    const char* label;
    httplib::Ranges ranges;
    bool kept;
  };
  httplib::Ranges manyWhole(200, {0, -1});
  httplib::Ranges manyDisjoint;
  // This gives nine disjoint ranges, 0-5, 10-15 and so on up to 80-85, and the first eight of them
  // make the accepted case.
  for (ssize_t i = 0; i < 9; ++i) manyDisjoint.push_back({i * 10, i * 10 + 5});
  httplib::Ranges eightDisjoint(manyDisjoint.begin(), manyDisjoint.begin() + 8);
  const Case cases[] = {
      {"no range", {}, true},
      {"one open range", {{100, -1}}, true},
      {"one suffix range", {{-1, 500}}, true},
      {"one closed range", {{0, 99}}, true},
      {"disjoint closed ranges, unsorted", {{200, 299}, {0, 99}}, true},
      {"eight disjoint ranges", eightDisjoint, true},
      {"nine disjoint ranges", manyDisjoint, false},
      {"the whole file 200 times", manyWhole, false},
      {"overlapping closed ranges", {{0, 99}, {50, 149}}, false},
      {"touching twice the same byte", {{0, 99}, {99, 199}}, false},
      {"an open range among others", {{0, 99}, {200, -1}}, false},
      {"a suffix range among others", {{0, 99}, {-1, 100}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    httplib::Ranges ranges = c.ranges;
    EXPECT_EQ(LimitRanges(ranges), c.kept);
    // A refused set is not trimmed but cleared entirely.
    EXPECT_EQ(ranges, c.kept ? c.ranges : httplib::Ranges{});
  }
}
